/*
 * Checks how the scene manager swaps scenes, fades between them, pauses, stops and scales to the
 * frame, and checks the harness that other tests rely on. Scenes that log entering, leaving and
 * destruction let a test compare the exact order of a swap. That log is declared before the
 * harness, since scenes may still write to it while the harness is being torn down. Scenes are
 * mostly handed over without keeping a reference, because a reference held by the test would put
 * off the destruction it waits for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TransitionFade.h"
#include "engine/testing/Harness.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/engine/core/TouchCounter.h"

using namespace eng;

namespace {

struct TrackedScene : Scene {
    std::vector<std::string>* log;
    std::string name;
    TrackedScene(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    // The destructor writes through the pointer, so the log must outlive the last reference to the
    // scene.
    ~TrackedScene() override { log->push_back(name + " destroyed"); }
    void onEnter() override {
        // The base call comes first, so the line is written once the scene has actually entered.
        Scene::onEnter();
        log->push_back(name + " enter");
    }
    void onExit() override {
        Scene::onExit();
        log->push_back(name + " exit");
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Scene, ContentLayerIsTheLayerItWasMadeForWhileItStaysInTheScene) {
    auto layer = Layer::create();
    auto scene = Scene::createWithLayer(layer);
    EXPECT_EQ(scene->getContentLayer(), layer.get());
    EXPECT_EQ(layer->getParent(), scene.get());
    scene->addChild(Layer::create(), -1);  // another layer behind it is not the content
    EXPECT_EQ(scene->getContentLayer(), layer.get());
    layer->removeFromParent();
    // The scene must forget its content layer on removal, even though the test still holds that
    // layer alive.
    EXPECT_EQ(scene->getContentLayer(), nullptr);
    // A null layer gives a scene without content rather than a failure.
    EXPECT_EQ(Scene::createWithLayer(nullptr)->getContentLayer(), nullptr);
    EXPECT_EQ(Scene::create()->getContentLayer(), nullptr);
}

TEST(SceneManager, StretchPolicyScalesEachAxisOnItsOwn) {
    Harness::Options o;
    o.frameSize = {2048, 1536};
    Harness h(o);
    SceneManager& sm = h.manager();
    EXPECT_FLOAT_EQ(sm.getScaleX(), 2.0f);
    // The axes differ, 2048 / 1024 = 2 against 1536 / 614, about 2.5, so content is stretched
    // instead of cropped, and the visible area stays the full design size.
    EXPECT_FLOAT_EQ(sm.getScaleY(), 1536.0f / 614.0f);
    EXPECT_NEAR(sm.getScaleY(), 2.50f, 0.01f);
    EXPECT_EQ(sm.getVisibleSize(), Size(1024, 614));
    EXPECT_EQ(sm.getWinSize(), Size(1024, 614));
    EXPECT_EQ(sm.getVisibleOrigin(), Vec2(0, 0));
    // Design y up to pixels y down, covering the whole frame.
    const Affine root = sm.rootTransform();
    EXPECT_EQ(root.apply({0, 0}), Vec2(0, 1536));
    EXPECT_EQ(root.apply({1024, 614}), Vec2(2048, 0));
    EXPECT_EQ(sm.convertFrameToDesign({2048, 0}), Vec2(1024, 614));
    // Half the frame in both axes maps to half the design area, with y flipped around the middle.
    EXPECT_EQ(sm.convertFrameToDesign({1024, 768}), Vec2(512, 307));
}

TEST(SceneManager, ReplacingASceneExitsAndDestroysTheOldOneAtTheNextStep) {
    Lines log;
    Harness h;
    h.run(make<TrackedScene>(&log, "a"));
    EXPECT_EQ(log, (Lines{"a enter"}));
    auto b = make<TrackedScene>(&log, "b");
    // The reference is moved into the manager, so a raw pointer is kept purely for comparing
    // identity later.
    Scene* bRaw = b.get();
    h.manager().replaceScene(std::move(b));
    // Replacing only records the request; the old scene stays untouched until the next step.
    EXPECT_EQ(log.size(), 1u);
    h.step();
    // The old scene is gone before the new one enters, unlike a fade, where both are on stage
    // together.
    EXPECT_EQ(log, (Lines{"a enter", "a exit", "a destroyed", "b enter"}));
    EXPECT_EQ(h.runningScene(), bRaw);
}

TEST(SceneManager, FadeCoversTheOldSceneInTheFirstHalfAndUncoversTheNewInTheSecond) {
    Lines log;
    Harness h;
    h.nullRenderer().setRecording(true);
    auto a = make<TrackedScene>(&log, "a");
    h.run(a);
    auto b = make<TrackedScene>(&log, "b");
    auto bTouches = make<TouchCounter>();
    b->addChild(bTouches);
    auto aTouches = make<TouchCounter>();
    a->addChild(aTouches);
    // Gives up the test's own reference; otherwise "a destroyed" could not appear in the log
    // below.
    a = nullptr;
    Scene* bRaw = b.get();
    h.manager().replaceSceneWithFade(std::move(b), 1.0f, {255, 0, 0});
    h.step();
    // During a fade the running scene is the transition itself, which carries the other two.
    auto* fade = dynamic_cast<TransitionFade*>(h.runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getOutScene()->getChildrenCount(), 1u);
    EXPECT_EQ(log, (Lines{"a enter", "b enter"}));

    h.advance(0.25);
    // A quarter second is halfway through the first half, so the cover is about half of 255. The
    // tolerance allows for where the frames fall.
    EXPECT_NEAR(fade->getCover()->getOpacity(), 128, 6);
    // The cover is drawn last, over the scene, so the final quad is the one that carries the red.
    EXPECT_EQ(h.nullRenderer().lastFrameQuads().back().vertices[0].color.r, 255);
    h.tap({10, 10});  // input is ignored while fading
    EXPECT_EQ(aTouches->began + bTouches->began, 0);

    h.advance(0.25);
    // At the midpoint the cover is fully opaque, which hides the change from one scene to the
    // other.
    EXPECT_EQ(fade->getCover()->getOpacity(), 255);
    h.advance(0.25);
    EXPECT_NEAR(fade->getCover()->getOpacity(), 128, 6);
    h.advance(0.25);
    EXPECT_EQ(h.runningScene(), bRaw);
    EXPECT_EQ(log, (Lines{"a enter", "b enter", "a exit", "a destroyed"}));
    h.tap({10, 10});
    // The single count comes from this tap alone: input is back on, and the earlier tap was
    // dropped rather than delayed.
    EXPECT_EQ(bTouches->began, 1);
}

TEST(SceneManager, ReplacingDuringAFadeEndsBothOfItsScenes) {
    Lines log;
    Harness h;
    h.run(make<TrackedScene>(&log, "a"));
    h.manager().replaceSceneWithFade(make<TrackedScene>(&log, "b"), 2.0f);
    // A quarter of the way into the two seconds, both scenes have entered and neither has left, so
    // both need ending.
    h.advance(0.5);
    h.manager().replaceScene(make<TrackedScene>(&log, "c"));
    h.step();
    EXPECT_EQ(log, (Lines{"a enter", "b enter", "a exit", "a destroyed", "b exit", "b destroyed",
                          "c enter"}));
    h.tap({1, 1});
    // The fade had switched input off; being cut short must not leave it off.
    EXPECT_TRUE(h.manager().getEventDispatcher().isEnabled());
}

TEST(SceneManager, PauseStopsTicksButNotInputQueueOrDrawing) {
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, {10, 0}));
    int tasks = 0;
    h.manager().pause();
    // The queue is shared by the whole program, and its tasks run during steps even while the
    // manager is paused.
    MainThreadQueue::shared().post([&] { ++tasks; });
    const auto framesBefore = h.nullRenderer().framesDrawn();
    h.advance(1);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(tasks, 1);
    // One second is 60 frames, and each is still drawn although nothing moves.
    EXPECT_EQ(h.nullRenderer().framesDrawn(), framesBefore + 60);
    h.manager().resume();
    h.advance(1);
    // The action did not use up any time during the pause, so it needs this full second to finish.
    EXPECT_EQ(n->getPositionX(), 10.0f);
}

TEST(SceneManager, StoppedFrameLoopStepsNothing) {
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "t");
    h.manager().stopAnimation();
    h.advance(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(h.manager().isAnimating());
    h.manager().startAnimation();
    h.advance(1);
    // Only the second after the restart counts; the stopped one is not caught up.
    EXPECT_EQ(ticks, 60);
}

TEST(SceneManager, KeepsTheFrameIntervalAndTheQuitRequest) {
    Harness h;
    h.manager().setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(h.manager().getAnimationInterval(), 1.0 / 30);
    EXPECT_FALSE(h.manager().isQuitRequested());
    h.manager().end();
    EXPECT_TRUE(h.manager().isQuitRequested());
}

TEST(Harness, FindsNodesAndTellsWhetherTheyAreOnScreen) {
    Harness h;
    auto scene = Scene::create();
    auto layer = Layer::create();
    layer->setName("hud");
    scene->addChild(layer);
    auto button = Node::create();
    button->setContentSize({40, 20});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(100, 50);
    button->setTag(12);
    layer->addChild(button);
    h.run(scene);
    EXPECT_EQ(h.findByTag(12), button.get());
    EXPECT_EQ(h.findByName("hud"), layer.get());
    EXPECT_EQ(h.findPath({"hud", 12}), button.get());
    // A path starts among the scene's direct children. The button sits one level deeper, so its
    // tag alone finds nothing here, although the tag search does.
    EXPECT_EQ(h.findPath({12}), nullptr);
    EXPECT_TRUE(h.isVisibleOnScreen(button));
    EXPECT_EQ(Harness::worldCentre(button), Vec2(100, 50));
    // The box is half its size to each side of the centre: 100 - 20 = 80 and 50 - 10 = 40.
    EXPECT_EQ(Harness::worldBoundingBox(button), Rect(80, 40, 40, 20));
    layer->setVisible(false);
    EXPECT_FALSE(h.isVisibleOnScreen(button));
    layer->setVisible(true);
    // Without cascading, the layer's zero opacity would not reach the button and it would still
    // count as visible.
    layer->setCascadeOpacityEnabled(true);
    layer->setOpacity(0);
    EXPECT_FALSE(h.isVisibleOnScreen(button));
    // Tapping reports failure for a node that cannot be seen, so a test cannot press something
    // hidden by accident.
    EXPECT_FALSE(h.tapNode(button));
    auto offStage = Node::create();
    EXPECT_FALSE(h.isVisibleOnScreen(offStage));
}

TEST(Harness, AdvanceStepsWholeFramesOfVirtualTime) {
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    int frames = 0;
    scene->schedule([&](float) { ++frames; }, 0, "f");
    h.advance(1.0);
    EXPECT_EQ(frames, 60);
    h.advance(0.001);  // any positive time is at least one frame
    EXPECT_EQ(frames, 61);
    // The clock moves by whole frames, so the request for 0.001 seconds cost a full sixtieth: 61
    // frames in total.
    EXPECT_NEAR(h.now(), 61.0 / 60.0, 1e-6);
}

TEST(Harness, StartsEachTestFromCleanGlobalState) {
    {
        Harness h;
        h.run(Scene::create());
        h.manager().setTimeScale(0.3f);
        // No step follows, so this task is still pending when the first harness goes away.
        MainThreadQueue::shared().post([] {});
        log("a line");
        EXPECT_TRUE(h.log().contains("a line"));
    }
    // The first harness has been destroyed by now. Whatever it left in the shared queue, the log
    // or the time scale must not show up here.
    Harness h;
    EXPECT_EQ(h.runningScene(), nullptr);
    EXPECT_EQ(h.manager().getTimeScale(), 1.0f);
    EXPECT_EQ(MainThreadQueue::shared().pendingCount(), 0u);
    EXPECT_TRUE(h.logLines().empty());
}

TEST(SceneManager, ANodeThatOutlivesItsSceneManagerIsDestroyedSafely) {
    RefPtr<Node> survivor;
    {
        Harness h;
        auto scene = Scene::create();
        h.run(scene);
        survivor = Node::create();
        scene->addChild(survivor);
        // The endless action and the schedule below tie the node to the manager's services right
        // up to their destruction.
        survivor->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        survivor->schedule([](float) {}, 0, "t");
        h.advance(0.1);
    }
    // Tearing down the scene detaches the node, so it does not keep a pointer to a dead parent.
    EXPECT_EQ(survivor->getParent(), nullptr);
    survivor = nullptr;  // must not reach into the destroyed scheduler or action manager
    Harness h;
    // A fresh harness then runs a few frames, which would trip over anything the old node left
    // behind.
    h.advance(0.1);
}

TEST(SceneManager, AFadeMadeByHandRunsLikeTheShortcut) {
    Lines log;
    Harness h;
    h.run(make<TrackedScene>(&log, "a"));
    auto b = make<TrackedScene>(&log, "b");
    Scene* bRaw = b.get();
    h.manager().replaceScene(TransitionFade::create(0.5f, std::move(b)));
    h.advance(0.25);
    // Halfway through the half-second fade, the transition is still the running scene.
    EXPECT_NE(h.runningScene(), bRaw);
    // Brings the total to 0.55 seconds, just past the end of the fade.
    h.advance(0.3);
    EXPECT_EQ(h.runningScene(), bRaw);
    EXPECT_EQ(log, (Lines{"a enter", "b enter", "a exit", "a destroyed"}));
}

TEST(SceneManager, RunWithSceneWhileOneRunsReplacesIt) {
    Lines log;
    Harness h;
    h.run(make<TrackedScene>(&log, "a"));
    h.run(make<TrackedScene>(&log, "b"));
    // The swap is complete when run returns, with no extra step needed from the test.
    EXPECT_EQ(log, (Lines{"a enter", "a exit", "a destroyed", "b enter"}));
}
