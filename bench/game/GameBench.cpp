// bench/game: the real game scenes on the SDL2 software backend, offscreen at 1024 x 614,
// with the generated asset tree. One line each:
//   startup       launch to the first drawn frame of the splash (settings, view, splash)
//   bus-build     the bus scene's build after the tap on a bus (cold caches, then warm)
//   screen-copy   the yardstick: one opaque 1024x614 picture copied to the frame without
//                 blending (clear, copy, end of frame), median frame, measured in each run
//   road-frame    a frame of the road stage while driving (rain, day): update + render
//   cabin-frame   a frame of the cabin stage: update + render
// The ride is played by the scripted child (touches only), as in the desktop program; it is
// played --runs times (default 3), and each figure is the median over the runs, its ratio
// to the screen copy of the same run likewise.
//   bench_game [--assets DIR] [--frames N] [--runs N]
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
#include "Language.h"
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
    Language::store(true);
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

// The yardstick: the cheapest full frame there is.
double screenCopyMs(eng::SdlRenderer& renderer, int frames) {
    const int w = 1024, h = 614;
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 255 : i * 7 % 251;
    eng::RefPtr<eng::Texture> picture = renderer.createTexture(w, h, pixels.data());
    const eng::Color4B white{255, 255, 255, 255};
    const eng::Vertex quad[4] = {{0, 0, white, 0, 0},
                                 {float(w), 0, white, 1, 0},
                                 {float(w), float(h), white, 1, 1},
                                 {0, float(h), white, 0, 1}};
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        renderer.beginFrame({0, 0, 0, 255});
        renderer.drawQuads(picture.get(), quad, 1);
        renderer.endFrame();
        ms.push_back(msSince(start));
    }
    if (renderer.lastFrameStats().unblended != 1) {
        std::fprintf(stderr, "bench_game: the yardstick was not a plain copy\n");
        std::exit(1);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Ride {
    std::vector<double> road, cabin;
};

// A ride played by the scripted child; frames timed by stage.
Ride playRide(Stage& stage, int frames) {
    eng::Harness& harness = stage.harness;
    Util::getInstance()->selectedBus = 2;
    Util::getInstance()->selectedTime = 0;
    Util::getInstance()->selectedWeather = 1;  // rain: the overlay is drawn too
    harness.manager().setRenderer(stage.renderer.get());
    auto scene = GameBus::createScene();
    harness.run(scene);
    auto* game = dynamic_cast<GameBus*>(scene->getChildren().front().get());
    Autoplay::Options ao;
    ao.rides = 1;
    ao.bus = 2;
    ao.seed = 7;
    ao.patience = 1e9;
    Autoplay child(ao, nullptr);
    Ride ride;
    auto& road = ride.road;
    auto& cabin = ride.cabin;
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
    harness.manager().setRenderer(stage.renderer.get());
    return ride;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = BUSRIDE_SOURCE_DIR "/assets/";
    int frames = 600;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets")
            assets = std::string(argv[i + 1]) + "/";
        else if (a == "--frames")
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: bench_game [--assets DIR] [--frames N] [--runs N]\n");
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

    const double startup = startupMs(assets, data, 10);

    // The bus scene after the tap: cold (caches emptied, as the first ride) and warm.
    freshGame(assets, data);
    Stage stage(assets, data);
    Util::getInstance()->selectedBus = 2;
    std::vector<double> cold, pictures, warm;
    for (int i = 0; i < 5; ++i) {
        eng::TextureCache::shared().removeAllTextures();
        auto start = Clock::now();
        auto scene = GameBus::createScene();
        cold.push_back(msSince(start));
        // The pictures decoded on the workers meanwhile, until the last is in.
        eng::TextureCache::shared().finishDecoding();
        pictures.push_back(msSince(start));
        start = Clock::now();
        scene = GameBus::createScene();
        warm.push_back(msSince(start));
    }
    const double coldMs = statsOf(cold).mean, picturesMs = statsOf(pictures).mean,
                 warmMs = statsOf(warm).mean;

    // Each run: the yardstick, then the ride; medians over the runs.
    std::vector<double> copy, roadMean, roadP95, roadMax, cabinMean, cabinP95, cabinMax;
    std::vector<double> roadRatio, cabinRatio;
    std::size_t roadFrames = 0, cabinFrames = 0;
    for (int run = 0; run < runs; ++run) {
        const double yardstick = screenCopyMs(*stage.renderer, 200);
        const Ride ride = playRide(stage, frames);
        const Stats r = statsOf(ride.road), c = statsOf(ride.cabin);
        if (!r.n || !c.n) {
            std::fprintf(stderr, "bench_game: the ride did not reach both stages\n");
            return 1;
        }
        copy.push_back(yardstick);
        roadMean.push_back(r.mean);
        roadP95.push_back(r.p95);
        roadMax.push_back(r.max);
        cabinMean.push_back(c.mean);
        cabinP95.push_back(c.p95);
        cabinMax.push_back(c.max);
        roadRatio.push_back(r.mean / yardstick);
        cabinRatio.push_back(c.p95 / yardstick);
        roadFrames = r.n;
        cabinFrames = c.n;
    }
    std::printf(
        "screen-copy  one opaque 1024x614 picture copied without blending (the yardstick): "
        "%.3f ms (median frame of 200, median of %d runs)\n",
        median(copy), runs);
    // Start-up and the bus scene are measured before the yardstick's runs and set against
    // their median.
    const double yard = median(copy);
    std::printf(
        "startup      launch to the first drawn splash frame: %.1f ms (median of 10) = %.0fx "
        "screen-copy\n",
        startup, startup / yard);
    std::printf(
        "bus-build    GameBus::createScene after the tap: cold %.1f ms = %.0fx screen-copy (all "
        "its pictures in after %.1f ms = %.0fx), warm %.1f ms = %.1fx (mean of 5)\n",
        coldMs, coldMs / yard, picturesMs, picturesMs / yard, warmMs, warmMs / yard);
    std::printf(
        "road-frame   road stage while driving (rain, day), update + render: mean %.2f ms, "
        "p95 %.2f ms, max %.2f ms (%zu frames, median of %d runs); mean = %.1fx screen-copy "
        "(target <= 5)\n",
        median(roadMean), median(roadP95), median(roadMax), roadFrames, runs, median(roadRatio));
    std::printf(
        "cabin-frame  cabin stage, update + render: mean %.2f ms, p95 %.2f ms, max %.2f ms "
        "(%zu frames, median of %d runs); p95 = %.1fx screen-copy (target <= 12)\n",
        median(cabinMean), median(cabinP95), median(cabinMax), cabinFrames, runs,
        median(cabinRatio));
    // For bench/run's worst-frame line, which sets it against the same yardstick.
    std::printf("yardstick-ms %.4f\n", median(copy));
    return 0;
}
