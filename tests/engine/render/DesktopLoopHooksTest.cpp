// The desktop loop's hooks for programs built on it: around every step, in order, with
// input queued before a step delivered in that step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/DesktopLoop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// Counts the touches that begin on it, so a hook can read at the end of a step how many have
// arrived so far.
class TouchCountingLayer : public Layer {
  public:
    TouchCountingLayer() { setTouchEnabled(true); }
    bool onTouchBegan(Touch*, Event*) override { return ++began, true; }
    int began = 0;
};

class HookApp : public Application {
  public:
    bool applicationDidFinishLaunching() override {
        auto scene = Scene::create();
        auto counting = make<TouchCountingLayer>();
        // A plain pointer for the hooks to read; it does not own the layer and relies on the scene
        // keeping its child.
        layer = counting.get();
        scene->addChild(counting);
        SceneManager::shared().runWithScene(scene);
        return true;
    }
    TouchCountingLayer* layer = nullptr;
};

TEST(DesktopLoopHooks, RunAroundEveryStepAndInputQueuedBeforeArrivesInThatStep) {
    SceneManager::resetShared();
    DesktopOptions options;
    options.headless = true;
    options.fast = true;
    options.width = 64;
    options.height = 40;
    options.maxFrames = 3;
    HookApp app;
    DesktopLoop loop(app, options);
    std::vector<std::string> calls;
    int frame = 0;
    // Both hooks capture by reference, so the locals must outlive the run. The second one reads
    // app.layer, which is null until the launch has set it, so the launch has to come before the
    // first step.
    loop.setFrameHooks(
        [&] {
            ++frame;
            calls.push_back("before " + std::to_string(frame));
            // Queued before step 2, the touch must already be counted in "after 2 touches 1". The
            // count still being 1 after step 3 shows that it is delivered once.
            if (frame == 2) SceneManager::shared().queueTouch(TouchPhase::Began, 0, {10, 10});
        },
        [&] {
            calls.push_back("after " + std::to_string(frame) + " touches " +
                            std::to_string(app.layer->began));
        });
    EXPECT_EQ(loop.run(), 0);
    const std::vector<std::string> expected{"before 1", "after 1 touches 0",
                                            "before 2", "after 2 touches 1",
                                            "before 3", "after 3 touches 1"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(loop.setFullscreen(true)) << "no window when headless";
    EXPECT_FALSE(loop.isFullscreen());
    SceneManager::resetShared();
}

}  // namespace
