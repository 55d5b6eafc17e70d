// A phone held upright during a ride: the notice to turn it covers the window, the ride
// waits underneath exactly where it stood (scene time, sounds, the stop it was at), taps and
// the back key reach nothing, and once the window is landscape again the ride goes on.
#include <filesystem>

#include "GameBusTestFixture.h"
#include "TurnPhoneCover.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace game::test {
namespace {

class TurnPhoneCoverTest : public GameBusTest {
  protected:
    void SetUp() override {
        GameBusTest::SetUp();
        GameApp::setFirstSceneFactory([] { return eng::Scene::create(); });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        harness.step();
    }
    void turn(eng::Size frame) {
        harness.manager().setFrameSize(frame);
        harness.step();
    }
    // A finger as the window's input hands it over (queued, delivered at the next step).
    void queuedTap(eng::Vec2 at) {
        auto& sm = harness.manager();
        sm.queueTouch(eng::TouchPhase::Began, 0, at);
        sm.queueTouch(eng::TouchPhase::Ended, 0, at);
        harness.step();
    }
    GameApp app;
};

TEST_F(TurnPhoneCoverTest, UprightTheRideWaitsUnderTheNoticeAndGoesOnUnchangedOnceTurnedBack) {
    auto& sm = harness.manager();
    start(2, 0, 1);
    beginPlay();
    ASSERT_TRUE(waitForBoardingSign());
    ASSERT_FALSE(game->stopping);
    const std::vector<std::string> soundsBefore = audible();
    ASSERT_FALSE(soundsBefore.empty()) << "the engine and the rain are heard while driving";
    EXPECT_EQ(sm.getCover(), nullptr);

    turn({614, 1024});
    ASSERT_NE(sm.getCover(), nullptr);
    EXPECT_TRUE(sm.isPaused());
    EXPECT_TRUE(audible().empty());
    const double gameTime = sm.getElapsedTime();
    const eng::Vec2 hornPoint = eng::Harness::worldCentre(horn());
    queuedTap(hornPoint);
    sm.queueKey(eng::KeyCode::Back, true);
    sm.queueKey(eng::KeyCode::Back, false);
    harness.advance(5.0);
    EXPECT_FALSE(game->stopping) << "the horn is under the notice";
    EXPECT_FALSE(game->isPaused) << "the back key is under the notice";
    EXPECT_EQ(sm.getElapsedTime(), gameTime);
    // A new upright size lays the notice out again and keeps the ride waiting.
    turn({390, 844});
    EXPECT_NE(sm.getCover(), nullptr);
    EXPECT_TRUE(sm.isPaused());

    turn({1024, 614});
    EXPECT_EQ(sm.getCover(), nullptr);
    EXPECT_FALSE(sm.isPaused());
    harness.advance(0.5);
    EXPECT_GT(sm.getElapsedTime(), gameTime);
    EXPECT_EQ(audible(), soundsBefore);
    queuedTap(hornPoint);
    EXPECT_TRUE(game->stopping) << "the ride goes on from the stop it was at";
}

TEST_F(TurnPhoneCoverTest, ComingBackFromTheBackgroundStillUprightKeepsTheRideWaiting) {
    auto& sm = harness.manager();
    start(0, 0, 0);
    beginPlay();
    ASSERT_TRUE(waitUntilDriving());
    turn({614, 1024});
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    harness.step();
    EXPECT_TRUE(sm.isPaused());
    EXPECT_NE(sm.getCover(), nullptr);
    turn({1024, 614});
    EXPECT_FALSE(sm.isPaused());
}

TEST_F(TurnPhoneCoverTest, TheNoticeIsAPictureOverTheWholeUprightWindow) {
    for (eng::Size shape : {eng::Size{614, 1024}, eng::Size{390, 844}}) {
        eng::SdlRendererOptions options;
        options.offscreen = true;
        options.width = int(shape.width);
        options.height = int(shape.height);
        auto renderer = eng::SdlRenderer::create(options);
        ASSERT_NE(renderer, nullptr);
        eng::TextureCache::shared().setRenderer(renderer.get());
        harness.manager().setRenderer(renderer.get());
        start(1, 1, 2);
        turn(shape);
        ASSERT_NE(harness.manager().getCover(), nullptr);
        const std::string dir = std::string(BUSRIDE_BINARY_DIR) + "/screenshots/";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(renderer->saveScreenshot(
            dir + eng::format("turn_phone_%dx%d.png", int(shape.width), int(shape.height))));
        // The backdrop in the corners, the picture (not the backdrop) across the middle.
        const eng::Color4B corner = renderer->readPixel(2, 2);
        EXPECT_EQ(corner, (eng::Color4B{255, 236, 200, 255}));
        EXPECT_EQ(renderer->readPixel(int(shape.width) - 3, int(shape.height) - 3), corner);
        int picture = 0;
        for (int x = 0; x < int(shape.width); x += 4)
            picture += !(renderer->readPixel(x, int(shape.height) / 2) == corner);
        EXPECT_GT(picture, int(shape.width) / 4 / 2);
        turn({1024, 614});
        harness.manager().setRenderer(&harness.nullRenderer());
        game = nullptr;
        harness.run(eng::Scene::create());
        eng::TextureCache::shared().removeAllTextures();
        eng::TextureCache::shared().setRenderer(nullptr);
    }
}

}  // namespace
}  // namespace game::test
