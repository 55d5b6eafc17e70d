// busride: the game on the desktop, in a window or headless, played by a person or by the
// scripted child. See BusRideOptions::usage() for the command line.
// Exit codes: 0 normal end, 1 cannot start (no asset tree, no data directory, no view),
// 2 bad command line, 3 the scripted child got stuck, 4 the game ended before the autoplay's
// rides were done.
#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "Autoplay.h"
#include "BusRideOptions.h"
#include "CommonPopup.h"
#include "CommonRPC.h"
#include "GameApp.h"
#include "MainScene.h"
#include "OfflinePlay.h"
#include "ParentalGate.h"
#include "QuietHostBridge.h"
#include "RideChoices.h"
#include "RideLimit.h"
#include "ScreenshotRecorder.h"
#include "SdlFingers.h"
#include "SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/media/Files.h"
#include "engine/platform/DesktopLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TransitionFade.h"
#include "engine/store/SettingsStore.h"

#ifndef BUSRIDE_INSTALLED_DATA
// The build may define its own values. This one must be a string literal, because main() joins
// "/assets" to it at compile time.
#define BUSRIDE_INSTALLED_DATA "../share/busride"
#endif
#ifndef BUSRIDE_PACKAGE_ID
#define BUSRIDE_PACKAGE_ID ""
#endif
#ifndef BUSRIDE_VERSION_CODE
#define BUSRIDE_VERSION_CODE 1
#endif

namespace {

// Returns the code it is given, so that main() can print and leave in one statement. Errors go to
// stderr, leaving stdout to the help and the reports.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "busride: %s\n", message.c_str());
    return code;
}

// File names are appended to the folder by plain concatenation, so "data" must become "data/". An
// empty folder stays empty; a slash there would point at the root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Says once, on stderr, why the game shows its network-error notice: the server did not
// answer its init request.
void watchServer(const std::string& server) {
    // The told flag lives inside the listener, which is why the lambda is mutable. The first
    // unanswered request sets it, and later failures stay silent even if the server answered in
    // between.
    CommonRPC::setResultListener([server, told = false](const CommonRPC::Result& result) mutable {
        if (told || result.answered) return;
        told = true;
        std::fprintf(stderr,
                     "busride: no answer from the server at %s (the game shows its "
                     "network-error notice)\n",
                     server.c_str());
    });
}

// The slowest frame of the run (the whole step: input, updates, scene changes, drawing,
// presenting) and what it showed, for --frame-report.
class FrameReport {
  public:
    // Called as the last thing before a frame and matched by stop() as the first thing after it,
    // so the work of the child and the recorder in the hooks is not timed.
    void start() { start_ = Clock::now(); }
    void stop(std::uint64_t frame, double now, const Autoplay* child) {
        // The time is taken before the text is built, so the report does not measure itself. Only
        // a strictly slower frame replaces the record; on a tie the earlier one stays.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        if (ms <= worstMs_) return;
        worstMs_ = ms;
        char where[96];
        std::snprintf(where, sizeof where, "frame %llu at %.2f s of game time, ",
                      static_cast<unsigned long long>(frame), now);
        name_ = where + sceneName();
        if (child && !child->lastMoment().empty())
            name_ += ", after \"" + child->lastMoment() + "\"";
    }
    void print(const std::string& renderer) const {
        std::printf("slowest frame: %.2f ms, %s (renderer %s)\n", worstMs_, name_.c_str(),
                    renderer.c_str());
    }

  private:
    using Clock = std::chrono::steady_clock;
    static std::string layerName(const eng::Node* scene) {
        if (!scene || scene->getChildrenCount() == 0) return "an empty scene";
        // The first child stands for the scene, since its dynamic type names what is on screen.
        const eng::Node* layer = scene->getChildren().front().get();
        int status = 0;
        // The demangled name is allocated with malloc and is null on failure; it is copied into
        // the string before free(), which accepts null. Without it the raw type name is used.
        char* plain = abi::__cxa_demangle(typeid(*layer).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && plain ? plain : typeid(*layer).name();
        std::free(plain);
        return name;
    }
    static std::string sceneName() {
        // During a fade the running scene is the transition itself, so the incoming scene is named
        // instead. With no running scene the cast gives null and layerName() handles the null
        // scene.
        eng::Scene* running = eng::SceneManager::shared().getRunningScene();
        if (auto* fade = dynamic_cast<eng::TransitionFade*>(running))
            return "fade to " + layerName(fade->getInScene());
        return layerName(running);
    }
    Clock::time_point start_;
    double worstMs_ = 0;
    std::string name_ = "no frame";
};

// Local time to the second; the 15 characters and the terminator fit the buffer.
std::string screenshotName() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::string("screenshot-") + stamp + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = BusRideOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return fail(2, parsed.error);
    const BusRideOptions& o = *parsed.options;
    // Help and version are answered before any folder, setting or window is touched.
    if (o.help) {
        std::fputs(BusRideOptions::usage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::fputs(BusRideOptions::versionText().c_str(), stdout);
        return 0;
    }
    eng::Log::setLevel(o.logLevel);

    // In the data folder beside the program, installed or in a build tree (which links to
    // the generated tree); else the working folder's.
    const std::string assets = withSlash(
        o.assets.empty() ? eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/assets", "assets")
                         : o.assets);
    auto& files = eng::Files::shared();
    // splash.png serves as the probe for an asset tree, so a wrong folder ends the run here with a
    // clear message instead of later, in the middle of the game.
    if (!files.isFileExist(assets + "splash.png"))
        return fail(1, "no asset tree at " + assets +
                           " (generate it with the build's `assets` target, or pass --assets DIR)");
    // The writable path is settled before the settings store is first used below, because
    // --data-dir moves the settings along with the data.
    files.setSearchPaths({assets});
    files.setAppName("busride");
    if (!o.dataDir.empty()) files.setWritablePath(o.dataDir);
    if (!files.createDirectory(files.getWritablePath()))
        return fail(1, "cannot create the data directory " + files.getWritablePath());

    // The servers are set before the app exists, so its first request already goes to them.
    CommonRPC::setRpcServer(o.server);
    CommonRPC::setContentServer(o.content);
    if (!o.policy.empty()) MainScene::setPolicySite(o.policy);

    if (o.noParentalGate) ParentalGate::setSwitchedOff(true);
    if (o.quitWhenOffline) OfflinePlay::setQuitWhenOffline(true);
    // Unlike the two switches above, which hold for this run, this is written to the stored
    // settings and stays in force for later runs.
    if (o.mute) {
        eng::SettingsStore::shared().setBoolForKey(SettingsKeys::kIsBackSound, false);
        eng::SettingsStore::shared().flush();
    }
    // Zero is a real value here, limit off; only -1 means the option was not given and the stored
    // limit stands.
    if (o.rideLimit >= 0) RideLimit::setLimit(o.rideLimit);

    std::unique_ptr<eng::DesktopHostBridge> bridge =
        o.headless ? std::make_unique<QuietHostBridge>()
                   : std::make_unique<eng::DesktopHostBridge>();
    // The first character tells whether the build named a package; if not, the bridge keeps its
    // own id.
    if (*BUSRIDE_PACKAGE_ID) bridge->setPackageID(BUSRIDE_PACKAGE_ID);
    bridge->setVersionCode(BUSRIDE_VERSION_CODE);
    eng::HostBridge::setShared(std::move(bridge));

    auto& scenes = eng::SceneManager::shared();
    // Both engines share one recording backend and one clock, counted in frames: at an interval of
    // 1/60 s, frame 120 is second 2, however fast the run goes.
    if (o.headless) {
        // Sounds are recorded against the frames' time, so their lengths hold in fast runs.
        auto recording = std::make_shared<eng::RecordingBackend>(
            [&scenes] { return double(scenes.getTotalFrames()) * scenes.getAnimationInterval(); });
        eng::AudioEngine::shared().setBackend(recording);
        eng::MusicEngine::shared().setBackend(recording);
    }
    // Held for the run, so both engines use it; opened before the first frame.
    std::shared_ptr<eng::SdlMixerBackend> speakers;
    if (!o.headless) {
        speakers = eng::SdlMixerBackend::shared();
        speakers->openDevice();
    }

    eng::DesktopOptions desktop;
    desktop.headless = o.headless;
    desktop.fast = o.fast;
    // The frame report times whole frames, drawing included.
    desktop.drawEveryFrame = o.drawEveryFrame || o.frameReport;
    desktop.width = o.width;
    desktop.height = o.height;
    desktop.driver = o.renderer == "opengl"     ? eng::SdlRendererOptions::Driver::OpenGL
                     : o.renderer == "software" ? eng::SdlRendererOptions::Driver::Software
                                                : eng::SdlRendererOptions::Driver::Auto;
    if (!o.lang.empty()) desktop.locale = o.lang == "ko" ? "ko_KR.UTF-8" : "en_US.UTF-8";
    desktop.fit = o.stretch ? eng::ResolutionPolicy::ExactFit : eng::ResolutionPolicy::Keep;

    // Declared before the loop that refers to it, so it is destroyed after it.
    GameApp app;
    eng::DesktopLoop loop(app, desktop);

    // Both stay null until the first frame. The child holds a pointer to the recorder and the
    // recorder one to the loop's renderer; declared in this order, they are destroyed in reverse,
    // users first.
    std::unique_ptr<ScreenshotRecorder> recorder;
    std::unique_ptr<Autoplay> autoplay;
    SdlFingers fingers;
    if (!o.screenshots.empty() && !files.createDirectory(o.screenshots))
        return fail(1, "cannot create the screenshot folder " + o.screenshots);
    RideChoices(o.bus, o.weather, o.time).install();
    watchServer(o.server);
    // Shared by the two hooks: the hook after the frame uses the time set before it, even if the
    // frame count has moved on meanwhile.
    double now = 0;
    bool firstFrame = true;
    FrameReport frames;

    // F11 and F12 before the game's own listeners see them.
    auto keys = eng::EventListenerKeyboard::create();
    // The captured locals of main() outlive loop.run(). The recorder is tested because it is only
    // made in the first frame's hook.
    keys->onKeyReleased = [&](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::F11) loop.setFullscreen(!loop.isFullscreen());
        if (key == eng::KeyCode::F12 && recorder)
            recorder->shootTo(files.getWritablePath() + screenshotName());
    };
    scenes.getEventDispatcher().addEventListenerWithFixedPriority(keys, -1);

    loop.setFrameHooks(
        [&] {
            // The recorder comes first, as the child takes a pointer to it. Without autoplay it
            // gets no folder, which drops numbered moments but still lets F12 save single shots.
            if (firstFrame) {
                firstFrame = false;
                // The view exists once the app has launched.
                recorder = std::make_unique<ScreenshotRecorder>(o.autoplay ? o.screenshots : "",
                                                                loop.renderer());
                if (o.autoplay) {
                    Autoplay::Options a;
                    a.rides = o.rides;
                    a.album = o.album;
                    a.bus = o.bus;
                    a.seed = std::random_device{}();
                    a.gateTour = o.gateTour;
                    // Left unset, the child taps by its own means; set, each step passes through
                    // SDL's queue.
                    if (o.fingers)
                        a.touch = [&fingers](eng::TouchPhase phase, eng::Vec2 p) {
                            fingers.send(phase, p);
                        };
                    a.questionTour = o.questionTour;
                    autoplay = std::make_unique<Autoplay>(a, recorder.get());
                }
                if (o.fullscreen) loop.setFullscreen(true);
            }
            // Game time is the frame count times the interval, not the wall clock, so delays keep
            // their length in game time in fast runs.
            now = double(scenes.getTotalFrames()) * scenes.getAnimationInterval();
            // The child goes before the recorder, so a shot it asks for now is already pending
            // when the recorder looks for what is due.
            if (autoplay) autoplay->beforeFrame(now);
            recorder->beforeFrame(now);
            frames.start();
        },
        [&] {
            // The clock stops before the PNG is saved, or a screenshot would count as a slow
            // frame.
            frames.stop(scenes.getTotalFrames(), now, autoplay.get());
            recorder->afterFrame();
            if (autoplay) autoplay->afterFrame(now);
        });

    const int code = loop.run();
    // Flushed before the exit code is looked at, so settings changed during play are kept on each
    // path below.
    eng::SettingsStore::shared().flush();
    // A run that failed to start may have no renderer, and a headless one has no speakers; each
    // report is skipped then.
    if (o.frameReport && loop.renderer()) frames.print(loop.renderer()->driverName());
    if (o.frameReport && speakers)
        std::printf("decoded sound: %.1f MB at most, %.1f MB at the end\n",
                    double(speakers->peakDecodedBytes()) / 1e6,
                    double(speakers->decodedBytes()) / 1e6);
    // Judged before the child's result, since a game that never started has played no rides and
    // would otherwise be reported as ended early.
    if (code != 0) return fail(code, "the game could not start (no window or drawing surface)");
    // Being stuck takes precedence over being unfinished. With --rides 0 the count can never fall
    // short, so only a stuck child fails the run; closing the window after 1 of 3 rides gives code
    // 4.
    if (autoplay && (autoplay->failed() || autoplay->ridesDone() < o.rides)) {
        const std::string played = "played " + std::to_string(autoplay->ridesDone()) + " of " +
                                   std::to_string(o.rides) + (o.rides == 1 ? " ride" : " rides");
        if (autoplay->failed())
            return fail(3, "the scripted child got stuck (see the log); " + played);
        return fail(4, "the game ended before the autoplay was done; " + played);
    }
    return 0;
}
