// What comes down the road while the bus drives: lane objects, roadside scenery with its
// day and night frames, speed bumps, animals, and the bus stops with their passengers.
#include <cmath>
#include <map>
#include <set>

#include "GameBusTestFixture.h"

namespace game::test {
namespace {

// Drives the bus without steering and inspects what the game puts on the road and beside it. The
// tests start a ride through drive(), after chooseSeedFor() where the place matters, and then
// either sample the game frame by frame with watch() or wait for one event with runUntil. New
// objects are picked out by remembering what the previous frame held, since their start position
// and size can be checked only in the frame they appear. Places and scales are compared with the
// size of the picture returned by outside().
class GameBusRoad : public GameBusTest {
  protected:
    // Starts play for the choices and waits until the bus drives.
    void drive(int bus, int time, int weather) {
        start(bus, time, weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
    }
    // Steps frames for the virtual time, calling `frame` after each.
    void watch(double seconds, const std::function<void()>& frame) {
        // Virtual time, so a watch of 60 s costs only the frames and no real waiting. The callback
        // runs after the step and sees the state that frame left behind.
        const double end = harness.now() + seconds;
        while (harness.now() < end) {
            harness.step();
            frame();
        }
    }
    // A seed whose first ride runs through the city (true) or the yard (false).
    void chooseSeedFor(bool city, int bus = 2) {
        // Leaves the fixture's seed at the first one that fits. The ride started here is only a
        // probe: callers go on with drive(), which starts again from the same seed and so gets the
        // same place.
        for (unsigned s = 1; s < 50; ++s) {
            seed = s;
            start(bus);
            if (game->inCity == city) return;
        }
        FAIL() << "no seed gives that place";
    }
};

// Tells the lane from the x at which an object appears: 610 is lane 0, 630 lane 1 and 650 lane 2.
// It holds only for a fresh object, before it has moved along its lane.
int laneOf(eng::Vec2 start) {
    return start.x < 620 ? 0 : start.x < 645 ? 1 : 2;
}

TEST_F(GameBusRoad, LaneObjectsNeverRepeatALaneAndLeaveAtTheRoadsEnd) {
    drive(2, 1, 1);
    const float hb = game->outside()->getContentSize().height;
    std::vector<int> lanes;
    const eng::Sprite* newest = nullptr;
    std::size_t most = 0;
    watch(40, [&] {
        if (game->laneObjects.empty()) return;
        // Counted before the early return below, so that the maximum covers frames without a new
        // object as well.
        most = std::max(most, game->laneObjects.size());
        eng::Sprite* back = game->laneObjects.back().get();
        // Lets each object through only in its first frame, while its start height, tiny scale and
        // lane can still be read.
        if (back == newest) return;
        newest = back;
        EXPECT_EQ(roadFrame(back), "bus_1_a_13.png") << "no night variant";
        EXPECT_NEAR(back->getPositionY(), hb - 241, 0.5f);
        EXPECT_LT(back->getScale(), 0.02f);
        lanes.push_back(laneOf(back->getPosition()));
    });
    // One object a second gives about 40 in this time. The lower bound makes sure the comparison
    // of neighbours below has enough to work on.
    ASSERT_GT(lanes.size(), 30u);
    for (std::size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i], lanes[i - 1]) << i;
    EXPECT_EQ(std::set<int>(lanes.begin(), lanes.end()), (std::set<int>{0, 1, 2}));
    // Each lives 5.5 s and one comes a second: never more than six at once.
    EXPECT_LE(most, 6u);
}

struct Look {
    int time, weather;
    bool night;  // "_night" frames for scenery and stop signs
};

TEST_F(GameBusRoad, SceneryAndAnimalsBelongToThePlaceAndUseNightFramesByTheRule) {
    // Night frames are used when it is night or when the weather is not 0: rain by day, {0, 1},
    // already counts as dark. Only time 0 with weather 0 shows the plain ones.
    const Look looks[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0, 2, true}};
    for (bool city : {true, false}) {
        for (const Look& look : looks) {
            SCOPED_TRACE(std::string(city ? "city" : "yard") + " time " +
                         std::to_string(look.time) + " weather " + std::to_string(look.weather));
            chooseSeedFor(city);
            drive(2, look.time, look.weather);
            const std::string suffix = look.night ? "_night.png" : ".png";
            std::set<std::string> allowed;
            for (int n : city ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{8, 9, 10, 11})
                allowed.insert("bus_1_a_" + std::to_string(n) + suffix);
            // The stop sign has a picture for each side, 7 on the right and 7-2 on the left, which
            // is why it is not mirrored like the rest of the scenery.
            const std::set<std::string> signs{"bus_1_a_7" + suffix, "bus_1_a_7-2" + suffix};

            // One position per side. Objects that have left stay in the lists, so the index only
            // moves forward and each sprite is examined once, in the frame it was added.
            std::size_t seen[2] = {0, 0};
            std::set<std::string> scenery, animals;
            std::set<char> letters;
            bool animalOnRoad = false;  // a new animal is told by its coming, not its address
            bool bumped = false;
            watch(60, [&] {
                for (int side = 0; side < 2; ++side) {
                    const auto& list = side == 0 ? game->leftScenery : game->rightScenery;
                    for (; seen[side] < list.size(); ++seen[side]) {
                        const eng::Sprite* s = list[seen[side]].get();
                        const std::string frame = roadFrame(s);
                        if (signs.contains(frame)) {
                            EXPECT_FALSE(s->isFlippedX());
                            EXPECT_EQ(frame == "bus_1_a_7" + suffix, side == 1) << frame;
                        } else {
                            EXPECT_TRUE(allowed.contains(frame)) << frame;
                            EXPECT_EQ(s->isFlippedX(), side == 0) << "mirrored on the left";
                            scenery.insert(frame);
                        }
                        // The left side is anchored at its bottom right corner and the right side
                        // at its bottom left, so both grow outwards, away from the road.
                        EXPECT_EQ(s->getAnchorPoint(),
                                  side == 0 ? eng::Vec2(1, 0) : eng::Vec2(0, 0));
                    }
                }
                if (game->roadAnimal && !animalOnRoad) {
                    animals.insert(skeletonFile(game->roadAnimal.get()));
                    letters.insert(game->animalLetter);
                }
                // Updated after the check above, so an animal is counted in its first frame and
                // again only after the road has been empty.
                animalOnRoad = game->roadAnimal != nullptr;
                if (game->bump) {
                    bumped = true;
                    EXPECT_TRUE(showsFrame(game->bump.get(), "bus_1_a_12.png"));
                }
            });
            // Equality works both ways: no foreign frame came up, and within 60 s none of the
            // place's own was left out.
            EXPECT_EQ(scenery, allowed) << "every scenery frame of the place comes up";
            const std::set<char> placeLetters =
                city ? std::set<char>{'c', 'd'} : std::set<char>{'a', 'b'};
            EXPECT_EQ(letters, placeLetters);
            std::set<std::string> files;
            for (char l : placeLetters) files.insert(std::string("game0_0/animal_") + l + ".json");
            EXPECT_EQ(animals, files);
            if (!city) {
                EXPECT_FALSE(bumped) << "no speed bumps in the yard";
            }
        }
    }
}

TEST_F(GameBusRoad, SpeedBumpsComeInTheCityAndBounceTheViewWhenPassedUnder) {
    chooseSeedFor(true);
    drive(2, 1, 0);
    eng::Sprite* b = game->outside();
    const float hb = b->getContentSize().height;
    const float restingY = b->getPositionY();
    ASSERT_TRUE(runUntil([&] { return game->bump != nullptr; }, 120));
    // Holds a reference of its own, so that the bump's parent and last position can still be read
    // after the game has let go of it.
    eng::RefPtr<eng::Sprite> bump = game->bump;
    EXPECT_EQ(bump->getParent(), b);
    EXPECT_EQ(bump->getLocalZOrder(), 1);
    EXPECT_EQ(bump->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_NEAR(bump->getPositionY(), hb - 242, 1.0f);
    EXPECT_NEAR(bump->getScaleX(), 0.15f, 0.01f);
    EXPECT_NEAR(bump->getScaleY(), 0.03f, 0.01f);
    EXPECT_TRUE(showsFrame(bump.get(), "bus_1_a_12.png")) << "no night variant";

    // The count is taken before the bump is passed, so that exactly one new sound is asked for.
    const int before = timesPlayed("game0_0/sound/snd_up.mp3");
    ASSERT_TRUE(runUntil([&] { return game->bump == nullptr; }, 6));
    EXPECT_EQ(bump->getParent(), nullptr);
    EXPECT_LE(bump->getPositionY(), 100);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_up.mp3"), before + 1);
    harness.advance(0.5);
    // Half a second after the pass the view is at its lowest, 30 down. 1.3 s later, 1.8 s in all,
    // it must be back at rest.
    EXPECT_NEAR(b->getPositionY(), restingY - 30, 2.0f) << "the view dips";
    harness.advance(1.3);
    EXPECT_NEAR(b->getPositionY(), restingY, 0.01f) << "and settles back";
}

TEST_F(GameBusRoad, APassengerReplacesTheSceneryOfItsSideOnlyAndBringsNoAnimal) {
    for (int weather : {0, 1, 2}) {
        SCOPED_TRACE(weather);
        drive(1, 0, weather);
        // These three hold the state of the frame before the passenger came. The wait below
        // returns before refreshing them, so the frame that brings the passenger is compared with
        // the one just before it.
        std::size_t left = game->leftScenery.size(), right = game->rightScenery.size();
        const eng::SkeletonNode* animal = game->roadAnimal.get();
        ASSERT_TRUE(runUntil(
            [&] {
                if (game->passengerPending) return true;
                left = game->leftScenery.size();
                right = game->rightScenery.size();
                animal = game->roadAnimal.get();
                return false;
            },
            15));
        // Each side grows by one: the sign on the passenger's side and ordinary scenery on the
        // other.
        ASSERT_EQ(game->leftScenery.size(), left + 1);
        ASSERT_EQ(game->rightScenery.size(), right + 1);
        eng::SkeletonNode* p = game->passengers[game->currentPassenger].get();
        // While a passenger is waiting the tag names the side, 0 for left and 1 for right.
        const int side = p->getTag();
        ASSERT_TRUE(side == 0 || side == 1);
        const std::string suffix = weather == 0 ? ".png" : "_night.png";
        const eng::Sprite* sign = (side == 0 ? game->leftScenery : game->rightScenery).back().get();
        const eng::Sprite* other =
            (side == 0 ? game->rightScenery : game->leftScenery).back().get();
        EXPECT_EQ(roadFrame(sign), (side == 0 ? "bus_1_a_7-2" : "bus_1_a_7") + suffix);
        const std::string otherFrame = roadFrame(other);
        // Both signs begin with this name, so its absence rules out a second stop across the road.
        EXPECT_EQ(otherFrame.find("bus_1_a_7"), std::string::npos) << otherFrame;
        EXPECT_FALSE(otherFrame.empty());
        EXPECT_EQ(game->roadAnimal.get(), animal) << "no new animal in a passenger's tick";

        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->getLocalZOrder(), sign->getLocalZOrder() + 1) << "in front of its sign";
        // The weather picks the animation: 0 plays "1", 1 plays "2" and 2 plays "3".
        const char* walk[] = {"1", "2", "3"};
        EXPECT_EQ(animationOn(p, 0), walk[weather]);
        const float hb = game->outside()->getContentSize().height;
        EXPECT_NEAR(p->getPositionX(), side == 0 ? 550 : 710, 1.0f);
        EXPECT_NEAR(p->getPositionY(), hb - 240, 1.0f);

        // One second later the sign over the wheel invites the horn.
        EXPECT_FALSE(game->boardPrompt->isVisible());
        // 0.9 s and then 1.1 s enclose the one second after which the sign appears.
        harness.advance(0.9);
        EXPECT_FALSE(game->boardingOpen);
        harness.advance(0.2);
        EXPECT_TRUE(game->boardPrompt->isVisible());
        EXPECT_TRUE(game->boardingOpen);
    }
}

TEST_F(GameBusRoad, FirstPassengerComesAfterMoreThanSixSecondsOfDriving) {
    start(3, 1, 2);
    beginPlay();
    // Driving time counts from the moment the update runs again (step 11).
    const auto updating = [&] { return game->getScheduler().hasUpdate(game) && !game->stopping; };
    for (int boarding = 0; boarding < 3; ++boarding) {
        ASSERT_TRUE(runUntil(updating, 10));
        const double drivingFrom = harness.now();
        ASSERT_TRUE(runUntil([&] { return game->passengerPending; }, 15));
        const double waited = harness.now() - drivingFrom;
        EXPECT_GT(waited, 6.0) << boarding;
        EXPECT_LT(waited, 8.1) << boarding;
        boardNextPassenger();
    }
}

TEST_F(GameBusRoad, SceneryFollowsItsRoadsideLineAndLeavesWhenCloseToTheBus) {
    drive(0, 0, 0);
    const float hb = game->outside()->getContentSize().height;
    int checked = 0, gone = 0;
    watch(20, [&] {
        for (int side = 0; side < 2; ++side) {
            // vx is the x where the roadside line starts far away, and bx the x it reaches 310
            // lower, at the near end.
            const float vx = side == 0 ? 550 : 710, bx = side == 0 ? 0 : 1230;
            for (const auto& s : side == 0 ? game->leftScenery : game->rightScenery) {
                // An object that has left keeps its place in the list without a parent. It is met
                // again in each later frame, so gone counts sightings and not objects.
                if (!s->getParent()) {
                    EXPECT_GE(s->getScale(), 1.49f);
                    ++gone;
                    continue;
                }
                // The scale may pass 1.49 within a single frame, and the object is removed in the
                // next, hence the small margin.
                EXPECT_LT(s->getScale(), 1.49f + 0.02f);
                if (s->getScale() >= 1.49f) continue;  // grew this frame; leaves next
                // Halfway along the left line, at x 275, the drop is (275 - 550) * (-310) / (0 -
                // 550) = -155. With scale 0.5 another 61 come off, giving hb - 456. On the right x
                // 970 gives the same.
                const float expected = (hb - 240) + (s->getPositionX() - vx) * (-310) / (bx - vx) -
                                       122 * s->getScale();
                EXPECT_NEAR(s->getPositionY(), expected, 0.01f);
                ++checked;
            }
        }
    });
    // Guards against an empty run: without scenery the comparisons above would never be made and
    // the test would pass unnoticed.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(gone, 0);
}

}  // namespace
}  // namespace game::test
