// The grown-ups' rides a day: a ride counts once its ending shows, the count starts again on
// the next day, and once the day's rides are done the ending's restart and the start bar lead
// to the sleeping bus, which offers nothing but home.
#include "LocalDate.h"
#include "MainSceneTest.h"
#include "RideLimit.h"
#include "SettingsKeys.h"
#include "SleepScene.h"
#include "TestGame.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

namespace game::test {
namespace {

// Null when another layer is up, which the tests read as "the bus is not asleep".
SleepScene* sleepShown(eng::Harness& harness) {
    return runningLayer<SleepScene>(harness);
}

// Takes the date from a member, so a test moves to another day by assigning a new string.
class RideLimitTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The function reads the member at each call, so a changed date counts at once without
        // being set again.
        LocalDate::setToday([this] { return today; });
    }
    void TearDown() override {
        // The function holds this fixture's address, so it is taken out before the fixture is
        // destroyed.
        LocalDate::setToday(nullptr);
        GameTest::TearDown();
    }
    std::string today = "2027-01-01";
};

TEST_F(RideLimitTest, CountsRidesOfTheDayUpToTheLimitAndStartsAgainOnTheNextDay) {
    // A limit of 0 stands for no limit, which is why six rides do not reach it.
    EXPECT_EQ(RideLimit::limit(), 0);
    for (int i = 0; i < 6; ++i) RideLimit::countRide();
    EXPECT_FALSE(RideLimit::isReached()) << "no limit, however many rides";

    for (int refused : {-1, 4, 6, 100}) EXPECT_FALSE(RideLimit::setLimit(refused)) << refused;
    EXPECT_EQ(RideLimit::limit(), 0);
    // Writes past setLimit, which refuses 4. limit() still answers 0, so the stored number is
    // checked again on reading.
    settings().setIntegerForKey(SettingsKeys::kRideLimit, 4);  // no panel writes this
    EXPECT_EQ(RideLimit::limit(), 0);

    ASSERT_TRUE(RideLimit::setLimit(2));
    // Starts the day from nothing, so the six rides above cannot use up the new limit. One ride of
    // two leaves it open and the second reaches it.
    RideLimit::resetToday();
    RideLimit::countRide();
    EXPECT_FALSE(RideLimit::isReached());
    RideLimit::countRide();
    EXPECT_TRUE(RideLimit::isReached());
    EXPECT_EQ(RideLimit::ridesToday(), 2);

    today = "2027-01-02";
    // Reading alone notices the new day; no ride has to be counted first. The next ride then makes
    // 1 and not 3.
    EXPECT_EQ(RideLimit::ridesToday(), 0);
    EXPECT_FALSE(RideLimit::isReached());
    RideLimit::countRide();
    EXPECT_EQ(RideLimit::ridesToday(), 1);
    // Kept in the file: a fresh store reads the same.
    eng::SettingsStore reread;
    ASSERT_TRUE(reread.open(settings().path()));
    EXPECT_EQ(reread.getIntegerForKey(SettingsKeys::kRidesToday, 0), 1);
    EXPECT_EQ(reread.getStringForKey(SettingsKeys::kRidesDay, ""), "2027-01-02");
}

TEST_F(RideLimitTest, AfterTheLastRideOfTheDayTheRestartPutsTheBusToSleep) {
    settings().setIntegerForKey(SettingsKeys::kIsKorean, 1);
    ASSERT_TRUE(RideLimit::setLimit(2));
    util().selectedBus = 2;
    // One game object serves both rides: the first restart brings its opening picture back, so the
    // pointer stays good for the second pass.
    TestGame* game = runTestGame(harness);
    for (int ride = 1; ride <= 2; ++ride) {
        SCOPED_TRACE(ride);
        startPlay(harness, game);
        // Jumps straight to the ending, where the ride is counted: the total has risen before the
        // restart is pressed.
        game->initEndingScene();
        EXPECT_EQ(RideLimit::ridesToday(), ride);
        harness.advance(3.1);
        ASSERT_NE(game->endingRestartItem(), nullptr);
        harness.tapNode(game->endingRestartItem());
        harness.advance(1.6);
        if (ride == 1) {
            EXPECT_EQ(sleepShown(harness), nullptr);
            EXPECT_NE(game->openingPicture(), nullptr) << "a new ride";
        }
    }
    // Together with the 1.6 s at the end of the loop this makes 3.1 s since the second restart.
    harness.advance(1.5);  // the fade into the depot
    SleepScene* sleep = sleepShown(harness);
    ASSERT_NE(sleep, nullptr);
    // Bus 2 is the blue one. The textures themselves are compared, which works because sprites of
    // the same file share one.
    EXPECT_EQ(sleep->getBus()->getTexture(),
              eng::Sprite::create("sleep/bus_blue.png")->getTexture());
    EXPECT_EQ(music(), SleepScene::kMusic);
    harness.advance(2.5);
    EXPECT_EQ(timesPlayed("sound/kr/narr_sleep.mp3"), 1);

    // Nothing to press but home, no words, and nothing more is said or started.
    const auto items = nodesOf<eng::MenuItem>(sleep);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->getTag(), SleepScene::kHomeTag);
    EXPECT_TRUE(nodesOf<eng::Label>(sleep).empty());
    // Counts the sounds started so far; an equal number after 30 s means that neither narration
    // nor music was started again.
    const std::size_t started = played().size();
    harness.advance(30);
    EXPECT_EQ(played().size(), started);
    harness.tap({100, 300});
    harness.tap({512, 300});
    harness.step();
    EXPECT_EQ(sleepShown(harness), sleep) << "taps on the bus do not leave";
}

TEST_F(RideLimitTest, WithMusicOrVoicesTurnedOffTheBusSleepsInSilence) {
    // Both switches are off before the scene is built, and 5 s is longer than the other test needs
    // to hear the narration.
    settings().setBoolForKey(SettingsKeys::kMusicOn, false);
    settings().setBoolForKey(SettingsKeys::kVoicesOn, false);
    harness.run(SleepScene::createScene());
    harness.advance(5);
    EXPECT_EQ(music(), "");
    EXPECT_EQ(timesPlayed("sound/en/narr_sleep.mp3"), 0);
}

// This route begins at the main menu, so it uses the menu's fixture; it stays within one day and
// needs no settable date.
class SleepFromTheMenu : public MenuTest {};

TEST_F(SleepFromTheMenu, WithTheRidesDoneTheStartBarLeadsToTheSleepingBusAndHomeComesBack) {
    server.setAnswer(InitAnswer{}.json());
    // One ride against a limit of one, so the limit is already reached when the menu opens.
    ASSERT_TRUE(RideLimit::setLimit(1));
    RideLimit::countRide();
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Node* start = menu->getHeaderMenu()->getChildByName("start");
    ASSERT_NE(start, nullptr);
    harness.tapNode(start);
    harness.advance(2.5);
    SleepScene* sleep = sleepShown(harness);
    ASSERT_NE(sleep, nullptr);
    // The start bar went straight to the depot: no selection was opened on the way.
    EXPECT_EQ(selectionScenes, 0);
    harness.advance(1);
    // front() is enough here because home is the sleeping scene's sole menu item.
    harness.tapNode(nodesOf<eng::MenuItem>(sleep).front());
    harness.advance(2.5);
    EXPECT_EQ(sleepShown(harness), nullptr);
    EXPECT_NE(mainScene, nullptr);
}

}  // namespace
}  // namespace game::test
