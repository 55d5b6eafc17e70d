// Whole rides of each bus, driven by taps only in virtual time: opening, six boardings on
// the road, six taps in the cabin, the ending, and a restart into the next ride.
#include <cctype>

#include "BusTable.h"
#include "GameBusTestFixture.h"

namespace game::test {
namespace {

class GameBusRide : public GameBusTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameBusRide, TapsAloneLeadFromTheOpeningThroughBothStagesToTheEndingAndARestart) {
    const int bus = GetParam();
    start(bus, bus % 2, bus % 3);
    const bool firstInCity = game->inCity;
    beginPlay();
    EXPECT_TRUE(game->playing);
    EXPECT_TRUE(game->roadLayer->isVisible());

    driveToCabin();
    EXPECT_EQ(game->stage, 1);
    EXPECT_EQ(game->cabinLayer->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(game->roadLayer->getParent(), nullptr) << "the road layer removed itself";
    EXPECT_EQ(game->cardCount, 0) << "the road cards left the slots";

    tapEveryCaller();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    EXPECT_FALSE(game->playing);
    EXPECT_EQ(game->cardCount, 6);

    // The next ride is prepared behind the ending: a road stage in the other place.
    ASSERT_TRUE(runUntil([&] { return game->stage == 0; }, 3));
    EXPECT_NE(game->inCity, firstInCity);
    EXPECT_FALSE(game->roadLayer->isVisible());

    // After 3 s a tap anywhere restarts: a new opening of the same ride, then play again.
    harness.advance(3.0);
    harness.tap({100, 300});
    ASSERT_TRUE(runUntil([&] { return openingPicture() != nullptr && !game->isEnding; }, 5));
    beginPlay();
    EXPECT_TRUE(game->playing);
    EXPECT_TRUE(game->roadLayer->isVisible());
    boardNextPassenger();
    EXPECT_EQ(game->boardedCount, 1);

    // Every picture, frame, skeleton, animation and sound the ride named was there.
    for (const std::string& line : harness.logLines()) {
        for (const char* complaint :
             {"Sprite: ", "TextureCache: ", "Skeleton: ", ": no sound file", ": cannot play"})
            EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
}

std::string busName(const ::testing::TestParamInfo<int>& info) {
    std::string name = BusTable::of(info.param).colour;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// Every bus of the table.
INSTANTIATE_TEST_SUITE_P(EachBus, GameBusRide, ::testing::Range(0, BusTable::count()), busName);

}  // namespace
}  // namespace game::test
