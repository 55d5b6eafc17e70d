// Every main screen, and every stage picture and overlay of the road and the cabin, at
// each window shape (see ScreenShapes.h): the splash, the selection, the road by day and
// night in sunshine, rain and snow in the city and the countryside, the boarding sign and
// card, the cabin and a tapped passenger, the ending, and the main menu.
#include "GameBusTestFixture.h"
#include "LogoScene.h"
#include "MainSceneTest.h"
#include "ScreenShapes.h"
#include "SelectCharacterScene.h"

namespace game::test {
namespace {

class RideShapes : public GameBusTest, public testing::WithParamInterface<eng::Size> {
  protected:
    void SetUp() override {
        GameBusTest::SetUp();
        hostBridge->setNetworkConnected(false);
        frames = std::make_unique<ShapeFrames>(harness, GetParam());
        ASSERT_TRUE(frames->ready());
    }
    void TearDown() override {
        game = nullptr;
        harness.run(eng::Scene::create());
        if (frames) frames->release();
        GameBusTest::TearDown();
        frames.reset();
    }
    std::unique_ptr<ShapeFrames> frames;
};

TEST_P(RideShapes, StartScreensRoadStagesCabinAndEnding) {
    harness.run(LogoScene::createScene());
    harness.advance(1.0);
    frames->check("splash");
    harness.run(SelectCharacterScene::createScene());
    harness.advance(0.5);
    frames->check("selection");

    const struct {
        const char* name;
        int bus, time, weather;
        unsigned seed;  // 1 starts in the countryside, 2 in the city
    } roads[] = {{"road_day_sunny_city", 2, 0, 0, 2},
                 {"road_night_sunny_yard", 0, 1, 0, 1},
                 {"road_day_rain_city", 1, 0, 1, 2},
                 {"road_day_snow_yard", 2, 0, 2, 1},
                 {"road_night_rain_yard", 3, 1, 1, 1}};
    for (const auto& r : roads) {
        seed = r.seed;
        start(r.bus, r.time, r.weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
        harness.advance(2.0);
        frames->check(r.name);
    }

    seed = 1;
    start(1, 1, 2);
    beginPlay();
    ASSERT_TRUE(waitForBoardingSign());
    harness.advance(0.5);
    frames->check("boarding_sign_night_snow");
    ASSERT_TRUE(harness.tapNode(horn()));
    ASSERT_TRUE(runUntil([&] { return game->boardedCount == 1; }, 10));
    harness.advance(0.5);
    frames->check("boarding_card");
    for (int i = 1; i < GameBus::kPassengerCount; ++i) {
        ASSERT_TRUE(waitUntilDriving());
        boardNextPassenger();
    }
    ASSERT_TRUE(
        runUntil([&] { return game->stage == 1 && game->cabinLayer->getPositionX() == 0; }, 10));
    harness.advance(2.5);
    frames->check("cabin_night");
    tapNextCaller();
    harness.advance(0.2);
    frames->check("cabin_tap");
    for (int i = 1; i < GameBus::kPassengerCount; ++i) tapNextCaller();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    harness.advance(2.0);
    frames->check("ending");
}

INSTANTIATE_TEST_SUITE_P(EachWindow, RideShapes, testing::ValuesIn(kWindowShapes), shapeName);

class MenuShapes : public MenuTest, public testing::WithParamInterface<eng::Size> {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        frames = std::make_unique<ShapeFrames>(harness, GetParam());
        ASSERT_TRUE(frames->ready());
    }
    void TearDown() override {
        harness.run(eng::Scene::create());
        harness.step();
        if (frames) frames->release();
        MenuTest::TearDown();
        frames.reset();
    }
    std::unique_ptr<ShapeFrames> frames;
};

TEST_P(MenuShapes, MainMenuInBothLanguages) {
    for (bool korean : {false, true}) {
        setKorean(korean);
        ASSERT_NE(openMenu(), nullptr);
        harness.advance(0.5);
        frames->check(korean ? "menu_ko" : "menu_en");
    }
}

INSTANTIATE_TEST_SUITE_P(EachWindow, MenuShapes, testing::ValuesIn(kWindowShapes), shapeName);

}  // namespace
}  // namespace game::test
