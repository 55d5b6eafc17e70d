// bench/game: the real game scenes on the SDL2 software backend, offscreen at 1024 x 614,
// with the generated asset tree. One line each:
//   startup       launch to the first drawn frame of the splash (settings, view, splash)
//   bus-build     the bus scene's build after the tap on a bus (cold caches, then warm)
//   road-frame    a frame of the road stage while driving: update + render, ms
//   cabin-frame   a frame of the cabin stage: update + render, ms
// The ride is played by the scripted child (touches only), as in the desktop program.
//   bench_game [--assets DIR] [--frames N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "GameApp.h"
#include "GameBus.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/RecordingHostBridge.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "tests/support/ScratchDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double mean = 0, p95 = 0, max = 0;
    std::size_t n = 0;
};

Stats statsOf(std::vector<double> ms) {
    Stats s;
    s.n = ms.size();
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    for (double m : ms) s.mean += m;
    s.mean /= double(ms.size());
    s.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    s.max = ms.back();
    return s;
}

std::unique_ptr<eng::SdlRenderer> makeRenderer() {
    eng::SdlRendererOptions o;
    o.offscreen = true;
    o.width = 1024;
    o.height = 614;
    return eng::SdlRenderer::create(o);
}

double gNow = 0;  // virtual seconds of the ride, for the recorded sound

// Sounds are recorded, not played: no audio device is needed and none is timed.
void useRecordedSound() {
    auto sound = std::make_shared<eng::RecordingBackend>([] { return gNow; });
    eng::AudioEngine::shared().setBackend(sound);
    eng::MusicEngine::shared().setBackend(sound);
}

// Fresh process-wide state around each measurement: files, settings, the player state.
void freshGame(const std::string& assets, const std::filesystem::path& data) {
    eng::Harness::resetGlobalState();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    eng::Files::shared().setSearchPaths({assets});
    eng::Files::shared().setWritablePath(data.string());
    eng::SettingsStore::resetShared();
    Util::resetInstance();
    useRecordedSound();
    eng::SettingsStore::shared().setIntegerForKey("is_korean", 1);
    eng::SettingsStore::shared().flush();
}

eng::Harness::Options drawingInto(eng::Renderer* renderer) {
    eng::Harness::Options o;
    o.renderer = renderer;
    return o;
}

// An offscreen view driven by the harness, with the game's files in place.
struct Stage {
    Stage(const std::string& assets, const std::filesystem::path& data)
        : renderer(makeRenderer()), harness(drawingInto(renderer.get())) {
        eng::Files::shared().setSearchPaths({assets});
        eng::Files::shared().setWritablePath(data.string());
    }
    std::unique_ptr<eng::SdlRenderer> renderer;
    eng::Harness harness;
};

// Launch to the first drawn frame of the splash, repeated; the median run.
double startupMs(const std::string& assets, const std::filesystem::path& data, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        freshGame(assets, data);
        const auto start = Clock::now();
        Stage stage(assets, data);
        GameApp app;
        app.applicationDidFinishLaunching();
        stage.harness.step();  // the splash is on stage and drawn
        ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = BUSRIDE_SOURCE_DIR "/assets/";
    int frames = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets")
            assets = std::string(argv[i + 1]) + "/";
        else if (a == "--frames")
            frames = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: bench_game [--assets DIR] [--frames N]\n");
            return 2;
        }
    }
    if (!eng::Files::shared().isFileExist(assets + "splash.png")) {
        std::fprintf(stderr, "bench_game: no asset tree at %s\n", assets.c_str());
        return 1;
    }
    eng::Log::setEchoToStderr(false);
    eng::HostBridge::setShared(std::make_unique<eng::RecordingHostBridge>());
    const testsupport::ScratchDir scratch("busride-bench-game");
    const auto data = scratch.path() / "data";

    std::printf("startup      launch to the first drawn splash frame: %.1f ms (median of 10)\n",
                startupMs(assets, data, 10));

    // The bus scene after the tap: cold (caches emptied, as the first ride) and warm.
    freshGame(assets, data);
    Stage stage(assets, data);
    eng::Harness& harness = stage.harness;
    Util::getInstance()->selectedBus = 2;
    std::vector<double> cold, warm;
    for (int i = 0; i < 5; ++i) {
        eng::TextureCache::shared().removeAllTextures();
        auto start = Clock::now();
        auto scene = GameBus::createScene();
        cold.push_back(msSince(start));
        start = Clock::now();
        scene = GameBus::createScene();
        warm.push_back(msSince(start));
    }
    std::printf(
        "bus-build    GameBus::createScene after the tap: cold %.1f ms, warm %.1f ms "
        "(mean of 5)\n",
        statsOf(cold).mean, statsOf(warm).mean);

    // A ride played by the scripted child; frames timed by stage.
    Util::getInstance()->selectedBus = 2;
    Util::getInstance()->selectedTime = 0;
    Util::getInstance()->selectedWeather = 1;  // rain: the overlay is drawn too
    auto scene = GameBus::createScene();
    harness.run(scene);
    auto* game = dynamic_cast<GameBus*>(scene->getChildren().front().get());
    Autoplay::Options ao;
    ao.rides = 1;
    ao.bus = 2;
    ao.seed = 7;
    ao.patience = 1e9;
    Autoplay child(ao, nullptr);
    std::vector<double> road, cabin;
    const double dt = 1.0 / 60;
    double& now = gNow;
    for (long frame = 0; frame < 60L * 60 * 10; ++frame) {
        const bool driving = game->stage == 0 && game->playing && !game->stopping;
        const bool inCabin = game->stage == 1 && !game->isEnding && game->cabinLayer &&
                             game->cabinLayer->getPositionX() == 0;
        // Frames that are not timed are not drawn, so the ride gets to the cabin sooner.
        const bool timed =
            (driving && int(road.size()) < frames) || (inCabin && int(cabin.size()) < frames);
        harness.manager().setRenderer(timed ? static_cast<eng::Renderer*>(stage.renderer.get())
                                            : nullptr);
        child.beforeFrame(now);
        const auto start = Clock::now();
        harness.step(float(dt));
        const double ms = msSince(start);
        now += dt;
        child.afterFrame(now);
        if (driving && int(road.size()) < frames) road.push_back(ms);
        if (inCabin && int(cabin.size()) < frames) cabin.push_back(ms);
        if (game->isEnding || (int(road.size()) >= frames && int(cabin.size()) >= frames)) break;
    }
    const Stats r = statsOf(road), c = statsOf(cabin);
    std::printf(
        "road-frame   road stage while driving, update + render: mean %.2f ms, p95 %.2f "
        "ms, max %.2f ms (%zu frames)\n",
        r.mean, r.p95, r.max, r.n);
    std::printf(
        "cabin-frame  cabin stage, update + render: mean %.2f ms, p95 %.2f ms, max %.2f "
        "ms (%zu frames)\n",
        c.mean, c.p95, c.max, c.n);
    return r.n && c.n ? 0 : 1;
}
