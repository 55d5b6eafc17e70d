// The game in a browser page. The page (shell.html) has already put the asset tree in
// /assets/ and the writable folder, kept in the page's IndexedDB, in /data/, and passes
// its address parameters as the command line of the desktop program (BusRideOptions),
// plus four of its own: --bench (road frames timed, one log line), --fast (frames as
// fast as the page allows), --touch-driver page (the scripted child's finger goes to the page,
// whose driver sends it back as real input) and --renderer software|opengl.
// The settings store's flushes copy /data/ to IndexedDB.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "BusRideOptions.h"
#include "CommonRPC.h"
#include "GameApp.h"
#include "GameBus.h"
#include "MainScene.h"
#include "OfflinePlay.h"
#include "ParentalGate.h"
#include "RideChoices.h"
#include "RideLimit.h"
#include "ScreenshotRecorder.h"
#include "engine/base/Log.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/media/Files.h"
#include "engine/platform/WebHostBridge.h"
#include "engine/platform/WebLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

namespace {

// The page copies the writable folder to IndexedDB (asynchronously; a later flush that
// arrives while one runs is done after it).
// clang-format off
EM_JS(void, busride_persist, (), {
    if (Module.busridePersist) Module.busridePersist();
});
// clang-format on

// A step of the scripted child's finger, in the canvas's CSS pixels, for the page's driver:
// a console line "busride-touch: down|move|up X Y", which a driver reads as it comes.
// clang-format off
EM_JS(void, busride_touch_to_page, (int phase, double x, double y), {
    console.log("busride-touch: " + ["down", "move", "up", "cancel"][phase] + " " + x + " " + y);
});
// clang-format on

// clang-format off
EM_JS(void, busride_canvas_size, (double* w, double* h), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[w >> 3] = r.width;
    HEAPF64[h >> 3] = r.height;
});
// clang-format on

struct WebArgs {
    bool touchToPage = false;
    bool fast = false;
    bool bench = false;
    eng::SdlRendererOptions::Driver driver = eng::SdlRendererOptions::Driver::OpenGL;
    std::vector<std::string> rest;
};

WebArgs splitWebArgs(int argc, char** argv) {
    WebArgs w;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--touch-driver") {
            w.touchToPage = v == "page";
            ++i;
        } else if (a == "--bench") {
            w.bench = true;
        } else if (a == "--fast") {
            w.fast = true;  // the page's own fast mode, not the desktop's headless one
        } else if (a == "--renderer") {
            if (v == "software") w.driver = eng::SdlRendererOptions::Driver::Software;
            ++i;
        } else {
            w.rest.push_back(a);
        }
    }
    return w;
}

int phaseIndex(eng::TouchPhase phase) {
    switch (phase) {
        case eng::TouchPhase::Began:
            return 0;
        case eng::TouchPhase::Moved:
            return 1;
        case eng::TouchPhase::Ended:
            return 2;
        default:
            return 3;
    }
}

// Everything the frames need lives as long as the page.
struct Game {
    explicit Game(BusRideOptions o) : options(std::move(o)) {}
    BusRideOptions options;
    GameApp app;
    std::unique_ptr<eng::WebLoop> loop;
    std::unique_ptr<ScreenshotRecorder> recorder;
    std::unique_ptr<Autoplay> autoplay;
    bool touchToPage = false;
    eng::WebLoop::PointerCounts sentToPage;
    bool firstFrame = true;
    double now = 0;
    // --bench: the road stage's frames while driving, update + render on the page's clock.
    bool bench = false;
    double stepStart = 0;
    double roadSince = 0;
    std::vector<double> roadFrames;
};

constexpr std::size_t kBenchFrames = 300;

bool driving() {
    const std::optional<GameBus::View> ride = GameBus::view();
    return ride && ride->stage == 0 && ride->playing && !ride->stopping;
}

Game* game = nullptr;

// A finger cannot press outside the screen: a gesture that starts off the canvas is not
// sent at all, and one that leaves it stays on its edge. The game waits for each step
// sent to come back as a real event.
void sendToPage(eng::TouchPhase phase, eng::Vec2 p) {
    static bool skipping = false;
    double w = 0, h = 0;
    busride_canvas_size(&w, &h);
    // Through the scene manager's fit (bands beside the picture included) to the canvas.
    const auto& scenes = eng::SceneManager::shared();
    const eng::Size frame = scenes.getFrameSize();
    const eng::Vec2 pixel = scenes.convertDesignToFrame(p);
    double x = frame.width > 0 ? pixel.x / frame.width * w : 0;
    double y = frame.height > 0 ? pixel.y / frame.height * h : 0;
    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
    if (phase == eng::TouchPhase::Began) skipping = !inside;
    if (skipping) {
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled)
            skipping = false;
        return;
    }
    x = std::clamp(x, 0.0, w - 1);
    y = std::clamp(y, 0.0, h - 1);
    auto& sent = game->sentToPage;
    if (phase == eng::TouchPhase::Began) ++sent.presses;
    if (phase == eng::TouchPhase::Ended) ++sent.releases;
    if (phase == eng::TouchPhase::Moved) ++sent.moves;
    busride_touch_to_page(phaseIndex(phase), x, y);
}

void beforeFrame() {
    auto& scenes = eng::SceneManager::shared();
    Game& g = *game;
    if (g.firstFrame) {
        g.firstFrame = false;
        eng::log("web: first frame");
        g.recorder =
            std::make_unique<ScreenshotRecorder>(g.options.screenshots, g.loop->renderer());
        if (g.options.autoplay) {
            Autoplay::Options a;
            a.rides = g.options.rides;
            a.album = g.options.album;
            a.bus = g.options.bus;
            a.seed = std::random_device{}();
            a.gateTour = g.options.gateTour;
            if (g.touchToPage) {
                a.touch = [](eng::TouchPhase phase, eng::Vec2 p) { sendToPage(phase, p); };
            }
            g.autoplay = std::make_unique<Autoplay>(a, g.recorder.get());
        }
    }
    g.now = double(scenes.getTotalFrames()) * scenes.getAnimationInterval();
    if (g.autoplay) g.autoplay->beforeFrame(g.now);
    g.recorder->beforeFrame(g.now);
    g.stepStart = emscripten_get_now();
}

void afterFrame() {
    Game& g = *game;
    if (g.bench && g.roadFrames.size() < kBenchFrames && driving()) {
        const double now = emscripten_get_now();
        g.roadFrames.push_back(now - g.stepStart);
        if (g.roadFrames.size() == 1) g.roadSince = now;
        if (g.roadFrames.size() == kBenchFrames) {
            double sum = 0;
            for (double ms : g.roadFrames) sum += ms;
            eng::log("bench: road-frame mean %.3f ms, one step every %.2f ms (%zu frames)",
                     sum / double(kBenchFrames), (now - g.roadSince) / double(kBenchFrames - 1),
                     kBenchFrames);
        }
    }
    g.recorder->afterFrame();
    if (g.autoplay) {
        const bool failed = g.autoplay->failed();
        g.autoplay->afterFrame(g.now);
        if (!failed && g.autoplay->failed()) eng::log("web: the scripted child got stuck");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const WebArgs web = splitWebArgs(argc, argv);
    const auto parsed = BusRideOptions::parse(web.rest);
    if (!parsed.options) {
        std::fprintf(stderr, "busride: %s\n", parsed.error.c_str());
        return 2;
    }
    game = new Game(*parsed.options);  // lives as long as the page
    Game& g = *game;
    eng::Log::setLevel(g.options.logLevel);
    if (g.options.noParentalGate) ParentalGate::setSwitchedOff(true);
    if (g.options.quitWhenOffline) OfflinePlay::setQuitWhenOffline(true);
    g.touchToPage = web.touchToPage;
    g.bench = web.bench;

    auto& files = eng::Files::shared();
    if (!g.options.screenshots.empty()) files.createDirectory(g.options.screenshots);
    files.setSearchPaths({"/assets/"});
    files.setAppName("busride");
    files.setWritablePath("/data/");
    eng::SettingsStore::shared().setFlushListener([] { busride_persist(); });

    CommonRPC::setRpcServer(g.options.server);
    CommonRPC::setContentServer(g.options.content);
    if (!g.options.policy.empty()) MainScene::setPolicySite(g.options.policy);
    if (g.options.mute) {
        eng::SettingsStore::shared().setBoolForKey("isBackSound", false);
        eng::SettingsStore::shared().flush();
    }
    if (g.options.rideLimit >= 0) RideLimit::setLimit(g.options.rideLimit);
    eng::HostBridge::setShared(std::make_unique<eng::WebHostBridge>());

    eng::WebOptions w;
    w.driver = web.driver;
    w.fast = web.fast;
    w.fit = g.options.stretch ? eng::ResolutionPolicy::ExactFit : eng::ResolutionPolicy::Keep;
    if (!g.options.lang.empty()) w.locale = g.options.lang == "ko" ? "ko_KR" : "en_US";
    g.loop = std::make_unique<eng::WebLoop>(g.app, w);
    RideChoices(g.options.bus, g.options.weather, g.options.time).install();

    // F11 is fullscreen, as on the desktop (the page's button does the same).
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::F11) game->loop->setFullscreen(true);
    };
    eng::SceneManager::shared().getEventDispatcher().addEventListenerWithFixedPriority(keys, -1);

    g.loop->setFrameHooks(beforeFrame, afterFrame);
    if (g.touchToPage) {
        g.loop->setStepGate([] {
            const auto& got = game->loop->pointerCounts();
            const auto& sent = game->sentToPage;
            return got.presses >= sent.presses && got.releases >= sent.releases &&
                   got.moves >= sent.moves;
        });
    }
    if (!g.loop->start()) {
        std::fprintf(stderr, "busride: the game could not start (no drawing surface)\n");
        return 1;
    }
    return 0;  // the page keeps running the frames
}
