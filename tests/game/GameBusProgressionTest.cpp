// The sequence of a ride: the start of play, braking and stopping for a passenger, a missed
// passenger, the change to the cabin, the cabin calls and their giving up, the ending, the
// sound ids kept for leaving, and the preparation of the next ride.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameBusTestFixture.h"
#include "engine/media/TextureCache.h"

namespace game::test {
namespace {

// Runs rides in the harness's virtual time and compares the game's fields, the sounds played and
// the log with the clock. A test sets up a ride with start(), sets it going with beginPlay(), and
// then waits for driving, a boarding sign or a caller before it acts by tap, key or direct call.
// Waits go through runUntil(), whose last argument bounds them, and differences of harness.now()
// measure the delays between events. Passenger tags carry much of the state checked: -1 marks a
// passenger who is taken, 0 one who missed the bus or gave up calling.
class GameBusProgression : public GameBusTest {
  protected:
    // Returns void because ASSERT_TRUE can only be used in such a function. A failed wait is
    // recorded as fatal but ends this helper alone, not the test that called it.
    void drive(int bus = 2, int time = 0, int weather = 0) {
        start(bus, time, weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
    }
    // Looks the passenger up by the current index on each call. Tests that follow one passenger
    // through a stop keep the pointer, since the index moves on to others later.
    eng::SkeletonNode* passenger() const { return game->passengers[game->currentPassenger].get(); }
};

TEST_F(GameBusProgression, StartOfPlayNarratesGreetsAndDrivesOff) {
    start(0, 0, 1);
    beginPlay();
    // All the delays below count from here: narration at 1.0 s, greeting at 4.3 s, engine start at
    // 4.8 s. The tolerance of 0.05 s is three frames of 1/60 s.
    const double begun = harness.now();
    EXPECT_TRUE(game->playing);
    EXPECT_TRUE(game->touchReady);
    EXPECT_FALSE(game->getScheduler().hasUpdate(game)) << "no update while greeting";
    EXPECT_EQ(game->getActionByTag(GameBus::kSpawnerActionTag), nullptr);
    // This must be checked before time advances: the rain is the latest sound only until the first
    // narration comes a second later.
    EXPECT_EQ(played().back(), "sound/eff_common_rain.mp3");
    EXPECT_GT(game->weatherSoundId, 0);
    ASSERT_FALSE(game->soundIds.empty());
    EXPECT_EQ(game->soundIds.front(), game->weatherSoundId);

    ASSERT_TRUE(runUntil([&] { return timesPlayed("game0_0/sound/narr_1.mp3") == 1; }, 2));
    EXPECT_NEAR(harness.now() - begun, 1.0, 0.05);
    // The greeting is one of three recordings, so hearing whichever of them counts.
    const auto greeted = [&] {
        for (int n = 1; n <= 3; ++n)
            if (timesPlayed("sound/kr/narr_game1_mugo_" + std::to_string(n) + ".mp3")) return true;
        return false;
    };
    ASSERT_TRUE(runUntil(greeted, 5));
    EXPECT_NEAR(harness.now() - begun, 4.3, 0.05);
    ASSERT_TRUE(runUntil([&] { return timesPlayed("game0_0/sound/snd_bus_start.mp3") == 1; }, 1));
    EXPECT_NEAR(harness.now() - begun, 4.8, 0.05);
    EXPECT_TRUE(game->getScheduler().hasUpdate(game));
    EXPECT_TRUE(harness.log().containsSubstring("_makeTime === "));
    ASSERT_TRUE(waitUntilDriving(3));
    // The engine start has been played by now too, but its id is not among the three kept.
    EXPECT_EQ(game->soundIds.size(), 3u) << "weather loop, first narration, greeting";
}

TEST_F(GameBusProgression, InEnglishTheRideSpeaksFromTheEnglishFolders) {
    // The language has to be set before start(), because the folder checked right after it is
    // already the English one.
    settings().setIntegerForKey("is_korean", 0);
    settings().flush();
    start(1);
    EXPECT_EQ(relative(game->busFolder), "game0_0_en/background/character/green/");
    beginPlay();
    ASSERT_TRUE(waitUntilDriving());
    EXPECT_EQ(timesPlayed("game0_0_en/sound/narr_1_en.mp3"), 1);
    // Adding up the three variants proves that one greeting was spoken and that no second one
    // followed it.
    int greetings = 0;
    for (int n = 1; n <= 3; ++n)
        greetings += timesPlayed("sound/en/snd_hoki_" + std::to_string(n) + ".mp3");
    EXPECT_EQ(greetings, 1);
    driveToCabin();
    harness.advance(1.0);
    EXPECT_EQ(timesPlayed("game0_0_en/sound/narr_2_en.mp3"), 1);
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
    // Names count from 0 and sound files from 1, so the caller named "3" speaks snd_2_4.mp3.
    const int n = std::stoi(caller()->getName()) + 1;
    EXPECT_EQ(timesPlayed("game0_0_en/sound/snd_2_" + std::to_string(n) + ".mp3"), 1);
}

TEST_F(GameBusProgression, BrakingSlowsTheGameNeverBelowHalfAndArrivalRestoresFullSpeed) {
    drive();
    ASSERT_TRUE(waitForBoardingSign());
    eng::SkeletonNode* p = passenger();
    ASSERT_TRUE(harness.tapNode(horn()));
    float lowest = timeScale(), previous = timeScale();
    // Needed beside the floor check: lowest begins at the current speed, so a bus that never
    // slowed would still pass the test for at least 0.5.
    bool fell = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (!game->passengerPending) return true;
            // While the passenger is pending it may be no lower than 249, one point under the 250
            // it must have passed on arrival.
            EXPECT_GE(p->getPositionY(), 249.0f);
            // Latches the first drop in speed, so later frames at an unchanged speed do not undo
            // it.
            fell = fell || timeScale() < previous;
            previous = timeScale();
            lowest = std::min(lowest, timeScale());
            return false;
        },
        20));
    EXPECT_TRUE(fell);
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LT(p->getPositionY(), 250);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    // Stopped: the update is off, the spawner stopped, the road frozen, the passenger held.
    EXPECT_FALSE(game->getScheduler().hasUpdate(game));
    EXPECT_EQ(game->getActionByTag(GameBus::kSpawnerActionTag), nullptr);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
    // The Node:: qualifier asks for the base class's paused state, whatever a derived class may
    // declare under the same name.
    for (const auto& s : game->leftScenery) EXPECT_TRUE(s->Node::isPaused());
    for (const auto& s : game->laneObjects) EXPECT_TRUE(s->Node::isPaused());
    const eng::Vec2 held = p->getPosition();

    // 1 s later the passenger boards: card, greeting; 2.5 s later the bus drives on.
    harness.advance(0.95);
    // At 0.95 s the boarding is still to come and at 1.05 s it is done, so the two checks bracket
    // the one-second mark.
    EXPECT_EQ(game->boardedCount, 0);
    harness.advance(0.1);
    EXPECT_EQ(game->boardedCount, 1);
    EXPECT_EQ(p->getTag(), -1);
    // An exact comparison, as nothing may move the passenger between the stop and the boarding.
    EXPECT_EQ(p->getPosition(), held);
    const int n = std::stoi(p->getName()) + 1;
    EXPECT_EQ(timesPlayed("game0_0/card_" + std::to_string(n) + ".mp3"), 1);
    EXPECT_TRUE(p->isVisible());
    harness.advance(2.5);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(game->getScheduler().hasUpdate(game));
    EXPECT_FALSE(game->stopping);
    EXPECT_TRUE(game->touchReady);
    for (const auto& s : game->leftScenery) EXPECT_FALSE(s->Node::isPaused());
    // The first start sound came with the beginning of play, the second with driving on after this
    // stop.
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bus_start.mp3"), 2);
}

TEST_F(GameBusProgression, ThePauseQuestionHoldsTheRoadAndTheBackKeyResumesIt) {
    drive();
    harness.pressBack();
    ASSERT_TRUE(game->isPaused);
    harness.advance(1.0);  // the question pops in, then everything holds
    const float timer = game->spawnTimer;
    std::vector<eng::Vec2> scenery;
    for (const auto& s : game->rightScenery) scenery.push_back(s->getPosition());
    harness.advance(3.0);
    // Exact equality is meant: even one frame of update during the three seconds would change the
    // timer.
    EXPECT_EQ(game->spawnTimer, timer);
    for (std::size_t i = 0; i < scenery.size(); ++i)
        EXPECT_EQ(game->rightScenery[i]->getPosition(), scenery[i]);
    harness.pressBack();
    EXPECT_FALSE(game->isPaused);
    harness.advance(0.5);
    EXPECT_GT(game->spawnTimer, timer);
    ASSERT_TRUE(waitForBoardingSign());
    boardNextPassenger();
}

TEST_F(GameBusProgression, DrivingOnSpawnsWhatTheStopHeldBackThenTheSpawnerTicksEachSecond) {
    drive();
    boardNextPassenger();
    // Driving off at the start of play has already logged a _makeTime line. Without clearing the
    // log, the wait below would end at once on that old line and its value.
    harness.log().clear();
    ASSERT_TRUE(runUntil([&] { return harness.log().containsSubstring("_makeTime === "); }, 5));
    // Stays at -1 if no line can be parsed, which the lower bound below then reports.
    float held = -1;
    for (const std::string& line : harness.logLines())
        if (std::sscanf(line.c_str(), "_makeTime === %f", &held) == 1) break;
    ASSERT_GE(held, 0.0f);
    ASSERT_LE(held, 1.1f);
    // The first tick comes when the interrupted second is full, the spawner a second later.
    const double resumed = harness.now();
    float last = game->tickTime;
    // The tick counter grows until its second is full and then falls back, so the first frame with
    // a smaller value than the one before is the tick.
    ASSERT_TRUE(runUntil(
        [&] {
            const bool reset = game->tickTime < last;
            last = game->tickTime;
            return reset;
        },
        2));
    // A stop that interrupted the second at 0.4 leaves 0.6 s to wait. A held value just over 1
    // gives a negative rest, which max() turns into an immediate tick. The tolerance is one and a
    // half frames.
    EXPECT_NEAR(harness.now() - resumed, std::max(0.0f, 1 - held), 1.5 / 60);
    // The first tick alone does not start the spawner; it is found running only after the further
    // second below.
    EXPECT_EQ(game->getActionByTag(GameBus::kSpawnerActionTag), nullptr);
    harness.advance(1.05);
    EXPECT_NE(game->getActionByTag(GameBus::kSpawnerActionTag), nullptr);
}

TEST_F(GameBusProgression, WithTheStickDownDrivingResumesSlowAfterAStop) {
    drive();
    harness.tap(eng::Harness::worldCentre(game->stick));
    ASSERT_FLOAT_EQ(timeScale(), 0.7f);
    ASSERT_TRUE(waitForBoardingSign());
    ASSERT_TRUE(harness.tapNode(horn()));
    // Arrival sets full speed even though the stick is still down. The slow speed returns only
    // when the update is switched on again, so the two moments are checked apart.
    ASSERT_TRUE(runUntil([&] { return !game->passengerPending; }, 20));
    EXPECT_FLOAT_EQ(timeScale(), 1.0f) << "arrival";
    ASSERT_TRUE(runUntil([&] { return game->getScheduler().hasUpdate(game); }, 5));
    EXPECT_FLOAT_EQ(timeScale(), 0.7f) << "driving on with the stick down";
}

TEST_F(GameBusProgression, AMissedPassengerDisappearsBelowHundredAndComesBackLater) {
    drive(1);
    ASSERT_TRUE(waitForBoardingSign());
    eng::SkeletonNode* p = passenger();
    const std::string name = p->getName();
    // The sign goes when the passenger is below 260; the horn then does not stop the bus.
    ASSERT_TRUE(runUntil([&] { return !game->boardPrompt->isVisible(); }, 10));
    EXPECT_LT(p->getPositionY(), 260);
    EXPECT_FALSE(game->boardingOpen);
    EXPECT_NEAR(game->boardPrompt->getPositionY(), game->wheel->getPositionY() + 130, 0.01f);
    // The horn is still heard after the sign has gone, but it no longer begins a stop.
    ASSERT_TRUE(harness.tapNode(horn()));
    EXPECT_EQ(played().back(), "sound/eff_common_stop.mp3");
    EXPECT_FALSE(game->stopping);

    ASSERT_TRUE(runUntil([&] { return !game->passengerPending; }, 5));
    EXPECT_LT(p->getPositionY(), 100);
    EXPECT_FALSE(p->isVisible());
    // Tag 0 leaves the passenger free to be chosen again, where a boarded one would have -1.
    EXPECT_EQ(p->getTag(), 0);
    EXPECT_LT(game->spawnTimer, 0.1f);
    EXPECT_EQ(game->boardedCount, 0);

    // The others get their turn first; then the missed one waits at a stop again.
    std::vector<std::string> next;
    ASSERT_TRUE(runUntil(
        [&] {
            if (!game->passengerPending) return false;
            // A name is added when the turn passes to someone else, and before the match is
            // tested. The six entries are therefore five turns of others and, last, the missed
            // passenger's own.
            if (next.empty() || next.back() != passenger()->getName())
                next.push_back(passenger()->getName());
            return passenger()->getName() == name;
        },
        120));
    EXPECT_EQ(next.size(), 6u);
    EXPECT_TRUE(p->isVisible());
}

// A card shows the moment it is earned: every passenger's card picture is asked for (and
// decodes on the workers) as soon as its stage is built; the ending's with the cabin.
TEST_F(GameBusProgression, EachStagesCardsAreAskedForWhenTheStageIsBuilt) {
    start(1, 0, 0);  // the green bus: house passengers, plain cards
    auto asked = [](const std::string& card) {
        return eng::TextureCache::shared().textureForKey("card/" + card) != nullptr;
    };
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(asked("1-" + std::to_string(n) + ".png")) << n;
    // The cabin's cards must not be there yet, or finding them after the change of stage would
    // prove nothing.
    EXPECT_FALSE(asked("2-1.png"));
    beginPlay();
    driveToCabin();
    ASSERT_TRUE(runUntil([&] { return game->stage == 1; }, 5));
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(asked("2-" + std::to_string(n) + ".png")) << n;
    // The ending's picture too, while the cabin plays.
    EXPECT_NE(eng::TextureCache::shared().textureForKey(GameScene::endingPictureName(1, 0, 0)),
              nullptr);
    EXPECT_FALSE(game->isEnding);
}

TEST_F(GameBusProgression,
       SixBoardingsTurnToTheCabinAndSixTapsEndTheRideFiveSecondsAfterTheLastCard) {
    start(2, 1, 2);
    beginPlay();
    for (int i = 0; i < 5; ++i) {
        boardNextPassenger();
        ASSERT_TRUE(waitUntilDriving());
        EXPECT_EQ(game->stage, 0);
    }
    boardNextPassenger();
    const double sixth = harness.now();
    EXPECT_EQ(game->cardCount, 5) << "the sixth card is still flying";
    // Step 11 at +2.5 s asks for the cabin's pictures (they decode meanwhile), step 12 a
    // second later builds the cabin.
    const std::string cabinPicture = game->resourceFolder + "background/in/blue_back_night.jpg";
    // The picture has to be absent first, so that its appearance below dates the request and not
    // an earlier load.
    ASSERT_EQ(eng::TextureCache::shared().textureForKey(cabinPicture), nullptr);
    ASSERT_TRUE(runUntil(
        [&] { return eng::TextureCache::shared().textureForKey(cabinPicture) != nullptr; }, 5));
    EXPECT_EQ(game->stage, 0);
    EXPECT_NEAR(harness.now() - sixth, 2.5, 0.05);
    ASSERT_TRUE(runUntil([&] { return game->stage == 1; }, 5));
    EXPECT_NEAR(harness.now() - sixth, 3.5, 0.05);
    EXPECT_EQ(game->cardCount, 6);
    EXPECT_EQ(game->roadLayer->getParent(), game) << "the road goes 1 s later";
    // Finds the veil by its drawing order of 999 among the game's children, and gives null once it
    // has been removed.
    const auto veil = [&]() -> eng::Node* {
        for (const auto& c : game->getChildren())
            if (c->getLocalZOrder() == 999) return c.get();
        return nullptr;
    };
    ASSERT_NE(veil(), nullptr);
    EXPECT_FALSE(veil()->isVisible());
    harness.advance(1.05);
    EXPECT_EQ(game->roadLayer->getParent(), nullptr);
    EXPECT_EQ(game->cardCount, 0);
    EXPECT_EQ(game->cabinLayer->getPosition(), eng::Vec2(0, 0));
    ASSERT_NE(veil(), nullptr);
    EXPECT_TRUE(veil()->isVisible());
    EXPECT_EQ(timesPlayed("game0_0/sound/narr_2.mp3"), 1);
    harness.advance(2.0);
    EXPECT_EQ(veil(), nullptr) << "the veil faded out and went";

    // Five callers are tapped by the helper; the sixth is tapped by hand so that the clock can be
    // read right after it.
    for (int i = 0; i < 5; ++i) tapNextCaller();
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 15));
    tapAt(caller());
    const double last = harness.now();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 10));
    // The card comes 1 s after the tap, the ending 5 s after the card.
    EXPECT_NEAR(harness.now() - last, 6.0, 0.05);
    EXPECT_EQ(game->cardCount, 6);
    // Six boardings and six cabin taps speak one card each, which makes 12 over all the card
    // sounds together.
    EXPECT_EQ(timesPlayed("game0_0/card_1.mp3") + timesPlayed("game0_0/card_2.mp3") +
                  timesPlayed("game0_0/card_3.mp3") + timesPlayed("game0_0/card_4.mp3") +
                  timesPlayed("game0_0/card_5.mp3") + timesPlayed("game0_0/card_6.mp3") +
                  timesPlayed("game0_0/card_7.mp3"),
              12);
}

TEST_F(GameBusProgression, ACallerIgnoredThreeTimesGivesUpAndTheNextFreeOneCallsThreeSecondsLater) {
    start(0);
    beginPlay();
    driveToCabin();
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
    eng::SkeletonNode* first = caller();
    const int n = std::stoi(first->getName()) + 1;
    const std::string voice = "sound/eff_common_game2_" + std::to_string(n) + ".mp3";
    EXPECT_EQ(timesPlayed(voice), 1);
    EXPECT_EQ(animationOn(first, 2), "2");
    // An id other than -1 stands while the call is on; giving up puts it back to -1.
    EXPECT_NE(game->narrationId, -1);

    ASSERT_TRUE(runUntil([&] { return first->getTag() == 0; }, 30));
    const double gaveUp = harness.now();
    EXPECT_EQ(timesPlayed(voice), 3) << "the call and two repeats";
    EXPECT_EQ(game->narrationId, -1);
    EXPECT_EQ(animationOn(first, 0), "1");
    EXPECT_EQ(animationOn(first, 2), "");
    EXPECT_EQ(caller(), nullptr);

    // The next in list order after it that is not taken.
    std::size_t index = 0;
    while (game->passengers[index].get() != first) ++index;
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 4));
    EXPECT_NEAR(harness.now() - gaveUp, 3.0, 0.05);
    // The search wraps round: after index 5 comes (5 + 1) % 6 = 0. Nobody has been tapped yet, so
    // the direct neighbour is sure to be free.
    EXPECT_EQ(caller(), game->passengers[(index + 1) % 6].get());

    // Tap every caller but the given-up one until only it is left: it then calls again.
    for (int taken = 0; taken < 5;) {
        ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 40));
        // When its turn comes, the given-up caller is left to give up again and is not counted, so
        // the loop ends after five taps on the others.
        if (caller() == first) {
            ASSERT_TRUE(runUntil([&] { return first->getTag() == 0; }, 30));
            continue;
        }
        tapAt(caller());
        ++taken;
    }
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 10));
    EXPECT_EQ(caller(), first) << "the one left is the only one who calls";
    ASSERT_TRUE(runUntil([&] { return first->getTag() == 0; }, 30));
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 4));
    EXPECT_EQ(caller(), first) << "and it calls again after giving up";
}

TEST_F(GameBusProgression, WithNobodyFreeTheNextCallFindsNoOneInsteadOfSearchingForever) {
    start(3);
    beginPlay();
    driveToCabin();
    // Marks everyone as taken by hand, a state with no free caller, then asks directly for the
    // next call. That the function returns at all is half of the test.
    for (const auto& p : game->passengers) p->setTag(-1);
    const int before = game->currentPassenger;
    game->characterAnimation();
    EXPECT_EQ(game->currentPassenger, before);
    EXPECT_EQ(caller(), nullptr);
}

TEST_F(GameBusProgression, WithTheSoundSwitchOffEveryIdKeptIsMinusOne) {
    // Sunny weather has no loop and snow has one, yet with the switch off both must leave the same
    // four entries: an id of -1 is kept like any other.
    for (int weather : {0, 2}) {
        util().soundEnabled = false;
        start(1, 0, weather);
        beginPlay();
        boardNextPassenger();
        ASSERT_TRUE(waitUntilDriving());
        // Weather loop, first narration, first greeting, the boarding's greeting.
        EXPECT_EQ(game->soundIds, (std::vector<int>{-1, -1, -1, -1})) << weather;
        EXPECT_EQ(game->weatherSoundId, -1);
        EXPECT_TRUE(played().empty());
    }
}

TEST_F(GameBusProgression, SunnyWeatherStartsNoLoopButKeepsItsMinusOne) {
    start(2, 1, 0);
    beginPlay();
    EXPECT_EQ(game->weatherSoundId, -1);
    // Read straight after beginPlay(), before the first narration adds its own id a second later.
    ASSERT_EQ(game->soundIds.size(), 1u);
    EXPECT_EQ(game->soundIds.front(), -1);
    EXPECT_EQ(timesPlayed("sound/eff_common_rain.mp3") + timesPlayed("sound/eff_common_snow.mp3"),
              0);
}

TEST_F(GameBusProgression, TheSnowLoopStopsWhenTheCabinIsBuilt) {
    start(2, 0, 2);
    beginPlay();
    // Kept in a local so that the state of this very loop can still be asked for after the cabin
    // is built.
    const int loop = game->weatherSoundId;
    ASSERT_GT(loop, 0);
    // Takes the flag of the last snow sound played and stays false if there was none, so the check
    // below covers both cases.
    bool looping = false;
    for (const auto& call : backend->callsOf(Kind::Play))
        if (relative(call.path) == "sound/eff_common_snow.mp3") looping = call.loop;
    EXPECT_TRUE(looping);
    driveToCabin();
    EXPECT_FALSE(eng::AudioEngine::shared().isPlaying(loop));
    EXPECT_TRUE(eng::AudioEngine::shared().getState(loop) == eng::PlaybackState::Stopped);
}

TEST_F(GameBusProgression, LeavingWithTheStickDownLeavesTheNextSceneAtNormalSpeed) {
    start(0);
    beginPlay();
    ASSERT_TRUE(waitUntilDriving());
    harness.tap(eng::Harness::worldCentre(game->stick));
    ASSERT_FLOAT_EQ(timeScale(), 0.7f);
    game->exitGame();
    harness.advance(0.1);
    // Normal speed must be back early in the leaving, well before the next scene is seen running.
    EXPECT_FLOAT_EQ(eng::SceneManager::shared().getTimeScale(), 1.0f);
    harness.advance(3.5);
    ASSERT_EQ(leaveScenesMade, 1);
    EXPECT_EQ(harness.runningScene()->getName(), "leave-placeholder");
    EXPECT_FLOAT_EQ(eng::SceneManager::shared().getTimeScale(), 1.0f);
}

TEST_F(GameBusProgression, WithAutoPlayTheRestartItselfPreparesAPlayableRide) {
    util().gameAutoPlay = true;
    start(1, 1, 1);
    const bool firstInCity = game->inCity;
    beginPlay();
    driveToCabin();
    tapEveryCaller();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    harness.advance(3.1);
    EXPECT_EQ(game->stage, 1) << "nothing prepared behind the ending";
    // The old cabin's address is kept to tell it from the new one; after the restart it is only
    // compared, not followed.
    eng::Layer* oldCabin = game->cabinLayer.get();
    EXPECT_EQ(oldCabin->getParent(), game);

    harness.tap({500, 300});
    // With auto play the tap itself prepares the road stage, so stage and place are checked with
    // no time advanced.
    EXPECT_EQ(game->stage, 0);
    EXPECT_NE(game->inCity, firstInCity);
    EXPECT_NE(game->cabinLayer.get(), oldCabin);
    ASSERT_TRUE(runUntil([&] { return openingPicture() != nullptr && !game->isEnding; }, 5));
    beginPlay();
    EXPECT_TRUE(game->roadLayer->isVisible());
    boardNextPassenger();
    EXPECT_EQ(game->boardedCount, 1);
}

TEST_F(GameBusProgression, TouchesBehindTheEndingDoNotWorkTheNextRidesHiddenControls) {
    start(2);
    beginPlay();
    driveToCabin();
    tapEveryCaller();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    // Waits until the next ride lies prepared behind the ending, as its hidden controls exist only
    // from then on.
    ASSERT_TRUE(runUntil([&] { return game->stage == 0; }, 3));
    // The ending takes every touch, also while its restart item is not yet enabled: neither
    // the next ride's road stage waiting hidden nor the home button below sees one.
    eng::SkeletonNode* tv = game->dashboardObjects[1].get();
    tapAt(tv);
    EXPECT_EQ(tv->getTag(), 1);
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(timesPlayed("game0_0/sound/snd_tv_" + std::to_string(n) + ".mp3"), 0);
    // The home button has to be enabled here, or its silence under the tap would show nothing
    // about the ending taking the touch.
    ASSERT_TRUE(game->homeMenu->isEnabled());
    harness.tap(eng::Harness::worldCentre(game->homeMenu->getChildren().front().get()));
    EXPECT_FALSE(game->isPaused);
    EXPECT_EQ(timesPlayed("sound/ui_base_1.mp3"), 0);
}

TEST_F(GameBusProgression, TheArrivalFrameStillSteers) {
    drive();
    ASSERT_TRUE(waitForBoardingSign());
    ASSERT_TRUE(harness.tapNode(horn()));
    eng::SkeletonNode* p = passenger();
    ASSERT_TRUE(runUntil([&] { return p->getPositionY() < 262; }, 20));
    ASSERT_TRUE(game->passengerPending) << "not arrived yet";
    // Braking takes no touch, so the wheel is turned by hand as a finger would have left it.
    game->wheel->setRotation(10);
    bool arrived = false;
    // The 100 s bound on the clock ends the loop if the bus never arrives; the check after it then
    // fails.
    while (!arrived && harness.now() < 100) {
        const float before = game->outside()->getPositionX();
        // The speed is read before the step because arrival resets it to 1.0 within the step,
        // while that frame still runs at the old one.
        const float dt = static_cast<float>(1.0 / 60.0) * timeScale();
        harness.step();
        arrived = !game->passengerPending;
        // The outside shifts left by twice the rotation times the scaled frame time: at rotation
        // 10 and speed 0.6 that is 2 * 10 * 0.01 = 0.2 points a frame.
        EXPECT_NEAR(game->outside()->getPositionX(), before - 2 * 10 * dt, 0.01f)
            << (arrived ? "the arrival frame" : "braking");
    }
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(game->getScheduler().hasUpdate(game));
}

}  // namespace
}  // namespace game::test
