// bench/skeletons: N skeleton nodes of B bones each (every bone with a slot and a region,
// every bone keyed by a looping rotate and some by translate and scale with Bezier curves),
// animated and drawn offscreen through the SDL2 backend, one scene-manager step per frame.
// Prints `skeletons N=<n> bones=<b> ms_per_frame=<x>` (wall time per frame, averaged over
// the timed frames); details go to stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

struct Options {
    int n = 200;
    int bones = 20;
    int frames = 600;
    int warmup = 60;
    std::string shot;    // optional PNG of the last frame
    bool submit = true;  // false: everything but the final SDL draw call (the engine's share)
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--n")
            o.n = std::atoi(v.c_str());
        else if (a == "--bones")
            o.bones = std::atoi(v.c_str());
        else if (a == "--frames")
            o.frames = std::atoi(v.c_str());
        else if (a == "--warmup")
            o.warmup = std::atoi(v.c_str());
        else if (a == "--shot")
            o.shot = v;
        else if (a == "--submit")
            o.submit = v != "0";
        else
            return false;
    }
    return argc % 2 == 1 && o.n >= 0 && o.bones >= 2 && o.frames > 0 && o.warmup >= 0;
}

// A fan of limbs: bone i hangs off bone (i - 1) / 2, so the tree is a few levels deep.
std::string skeletonJson(int bones) {
    std::string j = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "b0"})";
    for (int i = 1; i < bones; ++i)
        j += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" +
             std::to_string((i - 1) / 2) +
             "\", \"x\": 12, \"rotation\": " + std::to_string((i * 37) % 360) + "}";
    j += R"(], "slots": [)";
    for (int i = 0; i < bones; ++i)
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) +
             "\", \"bone\": \"b" + std::to_string(i) + "\", \"attachment\": \"part\"" +
             (i % 3 == 0 ? ", \"color\": \"ffe0c0ff\"" : "") + "}";
    j += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int i = 0; i < bones; ++i)
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) +
             "\": {\"part\": {\"x\": 6, \"width\": 14, \"height\": 6}}";
    j += R"(}}], "animations": {"run": {"bones": {)";
    for (int i = 0; i < bones; ++i) {
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\": {\"rotate\": [" +
             R"({"time": 0, "angle": 0, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1},)" +
             R"({"time": 0.5, "angle": 30}, {"time": 1, "angle": 0}])";
        if (i % 4 == 0)
            j += R"(, "translate": [{"time": 0, "x": 0}, {"time": 0.5, "x": 4, "y": 2},)"
                 R"({"time": 1, "x": 0}], "scale": [{"time": 0, "x": 1, "curve": "stepped"},)"
                 R"({"time": 0.5, "x": 1.2}, {"time": 1, "x": 1}])";
        j += "}";
    }
    return j + "}}}}";
}

const char* kAtlas = "parts.png\nsize: 16,8\npart\n  xy: 1, 1\n  size: 14, 6\n";

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: skeletons [--n 200] [--bones 20] [--frames 600] [--warmup 60] "
                     "[--shot out.png] [--submit 0|1]\n");
        return 2;
    }
    eng::SdlRendererOptions ro;
    ro.offscreen = true;
    ro.submitDraws = o.submit;
    std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::create(ro);
    if (!renderer) return 1;

    eng::SceneManager::resetShared();
    auto& sm = eng::SceneManager::shared();
    sm.setDesignResolutionSize(1024, 614, eng::ResolutionPolicy::ExactFit);
    sm.setRenderer(renderer.get());
    eng::TextureCache::shared().setRenderer(renderer.get());

    std::vector<std::uint8_t> pixels(16 * 8 * 4, 255);
    auto page = eng::TextureCache::shared().addPixels("bench:parts", 16, 8, pixels.data());
    auto atlas = eng::Atlas::parse(kAtlas, "", [&](const std::string&) { return page; });
    std::string error;
    auto data = eng::SkeletonJson::parse(skeletonJson(o.bones), atlas, "bench", &error);
    if (!data) {
        std::fprintf(stderr, "skeletons: %s\n", error.c_str());
        return 1;
    }

    int quads = 0;
    {
        auto scene = eng::Scene::create();
        for (int i = 0; i < o.n; ++i) {
            auto node = eng::SkeletonNode::createWithData(data, 0.8f);
            node->setPosition(float(40 + (i % 20) * 48), float(40 + (i / 20) * 56 % 560));
            // Spread over the loop so the nodes do not all pose alike.
            node->setAnimation(0, "run", true)->setTrackTime(float(i % 60) / 60.f);
            scene->addChild(node);
        }
        sm.runWithScene(scene);
        for (int i = 0; i < o.warmup; ++i) sm.step(1 / 60.f);
        const double start = now();
        for (int i = 0; i < o.frames; ++i) sm.step(1 / 60.f);
        const double seconds = now() - start;
        quads = renderer->lastFrameStats().quads;
        std::fprintf(
            stderr, "skeletons: %d quads and %d draw calls a frame, software offscreen%s\n", quads,
            renderer->lastFrameStats().drawCalls, o.submit ? "" : ", draw calls not submitted");
        if (!o.shot.empty() && !renderer->saveScreenshot(o.shot)) return 1;
        std::printf("skeletons N=%d bones=%d ms_per_frame=%.4f\n", o.n, o.bones,
                    seconds * 1000 / o.frames);
    }
    eng::SceneManager::resetShared();
    eng::TextureCache::shared().removeAllTextures();
    eng::TextureCache::shared().setRenderer(nullptr);
    return quads == o.n * o.bones ? 0 : 1;
}
