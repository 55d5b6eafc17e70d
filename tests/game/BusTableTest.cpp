// The bus table: the embedded one holds the four buses as the game defines them, a broken
// table is refused whole, and the selection, the bus scene, the ending and the album take
// whatever buses the table holds.
#include "BusTable.h"
#include "CardAlbum.h"
#include "GameBusTestFixture.h"
#include "SelectCharacterScene.h"

namespace game::test {
namespace {

// Checks the bus table at three levels: the embedded rows value by value, the parser on one-row
// JSON with a single part broken, and the scenes running on a swapped table. A bus's number is its
// index in the table, and colour, character, voices, cast and positions must all come from that
// row. The table is state shared by the whole process, so the fixture that swaps it must put it
// back before another test reads it. The last two tests follow a reordered bus from the selection
// tap through the ride to the kept cards.
struct Expected {
    const char* colour;
    const char* character;
    const char* greeting;
    bool guests;
    bool snowCast;
    const char* skeleton;
    float x;
    eng::Vec2 highlight;
    // Index order is radio, tv, indicator, as the JSON row further down shows: its radio is
    // bus_1_o, its tv bus_1_n and its indicator bus_1_l. The places in the next field use the same
    // order.
    std::array<const char*, 3> dashboard;
    std::array<eng::Vec2, 3> dashboardFromTop;
    eng::Vec2 stick;
};

TEST(BusTable, TheEmbeddedTableHoldsTheFourBusesOfTheGame) {
    const Expected expected[] = {
        {"red",
         "mugo",
         "narr_game1_mugo_",
         true,
         false,
         "select/select_a-4",
         177,
         {63, 337},
         {"bus_kobble_1_o", "bus_kobble_1_n", "bus_kobble_1_l"},
         {{{876, 524}, {723, 456}, {222, 481}}},
         {337, 556}},
        {"green",
         "hoky",
         "snd_hoki_",
         false,
         true,
         "select/select_a-3",
         400,
         {284, 337},
         {"bus_1_t", "bus_1_v", "bus_1_r"},
         {{{194, 470}, {839, 506}, {513, 511}}},
         {694, 556}},
        {"blue",
         "bimo",
         "snd_bimo_",
         false,
         true,
         "select/select_a-2",
         623,
         {518, 337},
         {"bus_1_o", "bus_1_n", "bus_1_l"},
         {{{876, 522}, {723, 460}, {221, 479}}},
         {337, 556}},
        {"yellow",
         "nelu",
         "narr_game1_nelu_",
         true,
         false,
         "select/select_a-1",
         844,
         {728, 337},
         {"bus_kobble_1_t", "bus_kobble_1_v", "bus_kobble_1_r"},
         {{{194, 471}, {838, 510}, {514, 513}}},
         {694, 556}},
    };
    // Stops here on a wrong count, because a number past the end reads the first bus and the loop
    // would then report misleading mismatches.
    ASSERT_EQ(BusTable::count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const BusTable::Bus& bus = BusTable::of(i);
        EXPECT_EQ(bus.colour, e.colour);
        EXPECT_EQ(bus.character, e.character);
        EXPECT_EQ(bus.greeting, e.greeting);
        EXPECT_EQ(bus.guests, e.guests);
        EXPECT_EQ(bus.snowCast, e.snowCast);
        EXPECT_EQ(bus.selectSkeleton, e.skeleton);
        EXPECT_EQ(bus.selectX, e.x);
        EXPECT_EQ(bus.highlight, e.highlight);
        // The clip name is built from the character, not the colour: the red bus gives
        // sound/eff_common_choice_mugo.mp3.
        EXPECT_EQ(bus.choiceVoice(),
                  std::string("sound/eff_common_choice_") + e.character + ".mp3");
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(bus.dashboard[k].name, e.dashboard[k]);
            EXPECT_EQ(bus.dashboard[k].fromTop, e.dashboardFromTop[k]);
        }
        EXPECT_EQ(bus.stickFromTop, e.stick);
    }
    // A number outside the table reads the first bus.
    EXPECT_FALSE(BusTable::has(-1));
    // Four is the count itself, the first number past the last row, so an off-by-one in the range
    // check shows here.
    EXPECT_FALSE(BusTable::has(4));
    EXPECT_EQ(BusTable::of(4).colour, "red");
    EXPECT_EQ(BusTable::of(-1).colour, "red");
}

// One bus in the file's form, with one part replaced.
std::string tableWith(const std::string& from, const std::string& to) {
    // The fragments join into one string, and callers match it character for character, spaces and
    // commas included. Removing a part must take one comma with it so that the rest stays valid
    // JSON: the gear stick case starts at the comma that ends the previous fragment.
    std::string bus =
        R"({"colour": "blue", "character": "bimo", "greeting": "snd_bimo_", "guests": false,)"
        R"( "snowCast": true, "select": {"skeleton": "select/select_a-2", "x": 623,)"
        R"( "highlight": [518, 337]}, "dashboard": {"radio": ["bus_1_o", 876, 522],)"
        R"( "tv": ["bus_1_n", 723, 460], "indicator": ["bus_1_l", 221, 479],)"
        R"( "stick": [337, 556]}})";
    // With an empty search text the row stays whole and the replacement is ignored.
    if (!from.empty()) {
        const auto at = bus.find(from);
        // A fragment that no longer matches would leave the row unbroken, so the miss is reported
        // with its text. The check can't be an ASSERT, which needs a function returning void.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bus.replace(at, from.size(), to);
    }
    return R"({"buses": [)" + bus + "]}";
}

TEST(BusTable, ABrokenTableIsRefusedWhole) {
    // The unbroken row must parse first; otherwise an empty result below could come from the row's
    // form instead of the broken part.
    const std::vector<BusTable::Bus> good = BusTable::parse(tableWith("", ""));
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].colour, "blue");
    EXPECT_EQ(good[0].dashboard[2].name, "bus_1_l");
    EXPECT_EQ(good[0].stickFromTop, eng::Vec2(337, 556));

    // Types are held strictly: a 0 is not taken for false, nor the string "623" for a number.
    const struct {
        const char* what;
        std::string json;
    } cases[] = {
        {"not JSON", "{\"buses\": ["},
        {"no list of buses", R"({"bus": []})"},
        {"a bus that is not an object", R"({"buses": [3]})"},
        {"no colour", tableWith(R"("colour": "blue", )", "")},
        {"an empty colour", tableWith(R"("colour": "blue")", R"("colour": "")")},
        {"guests not a truth value", tableWith(R"("guests": false)", R"("guests": 0)")},
        {"no snow cast", tableWith(R"( "snowCast": true,)", "")},
        {"a highlight of one number", tableWith("[518, 337]", "[518]")},
        {"the x a word", tableWith(R"("x": 623)", R"("x": "623")")},
        {"no indicator", tableWith(R"( "indicator": ["bus_1_l", 221, 479],)", "")},
        {"a dashboard part without its place",
         tableWith(R"(["bus_1_n", 723, 460])", "[\"bus_1_n\"]")},
        {"no gear stick", tableWith(R"(, "stick": [337, 556])", "")},
    };
    // Refusal shows as an empty list, and the label tells which case failed.
    for (const auto& c : cases) EXPECT_TRUE(BusTable::parse(c.json).empty()) << c.what;
}

// The game with a table of two buses, the yellow one first and the blue one second: the
// scenes take the table's buses, numbers and all, from nowhere else.
class OtherBusTable : public GameBusTest {
  protected:
    void SetUp() override {
        GameBusTest::SetUp();
        // Both rows are read from the table still in force before the swap takes place. Yellow
        // moves from number 3 to 0, and blue from 2 to 1.
        BusTable::setForTests(std::vector<BusTable::Bus>{BusTable::of(3), BusTable::of(2)});
    }
    void TearDown() override {
        GameBusTest::TearDown();
        // Without this the next SetUp would ask a two-row table for bus 3 and get its first bus.
        // The base teardown runs before it, while bus numbers still refer to the swapped table.
        BusTable::setForTests(std::nullopt);
    }
};

TEST_F(OtherBusTable, TheSelectionShowsTheTablesBusesAndStoresTheNumberTapped) {
    harness.run(SelectCharacterScene::createScene());
    auto* selection =
        dynamic_cast<SelectCharacterScene*>(harness.runningScene()->getChildren().front().get());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getBusLayer()->getChildrenCount(), 2u);
    // A bus's tag in the layer is its table number, so tag 1 is the blue bus here.
    auto* second = selection->getBusLayer()->getChildByTag(1);
    ASSERT_NE(second, nullptr);
    // The place comes from the row, not the slot: number 1 in the embedded table is the green bus
    // at 400.
    EXPECT_EQ(second->getPositionX(), 623) << "the blue bus's place on the row";
    const eng::Rect box = second->getBoundingBox();
    harness.tap({box.midX(), box.midY()});
    // The stored number is the index in the current table, not the 2 that blue has in the embedded
    // one.
    EXPECT_EQ(util().selectedBus, 1);
    EXPECT_EQ(timesPlayed("sound/eff_common_choice_bimo.mp3"), 1);
}

TEST_F(OtherBusTable, ARideOfTheTablesSecondBusIsTheBlueBusInSnowFromOpeningToEnding) {
    start(1, 0, 2);
    // The folder follows the row's colour, while the voices checked below follow its character.
    EXPECT_EQ(game->busFolder, "game0_0/background/character/blue/");
    beginPlay();
    driveToCabin();
    tapEveryCaller();
    // The ending must have begun before its narration can be waited for, so a ride that never gets
    // there stops the test.
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    EXPECT_TRUE(runUntil([&] { return timesPlayed("sound/kr/narr_ed_bimo.mp3") == 1; }, 5))
        << "its ending's narration";

    // Taken after the ending, so the list covers the whole ride, opening narration included.
    const std::vector<std::string> sounds = played();
    const auto playedOnce = [&](const std::string& name) {
        // One play or more passes; a repeated clip is no failure.
        return std::count(sounds.begin(), sounds.end(), name) >= 1;
    };
    EXPECT_TRUE(playedOnce("sound/kr/narr_op_bimo.mp3"));
    // The greeting in the table is only the start of a clip name, so a match at position 0 is
    // enough.
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const std::string& s) {
        return s.rfind("sound/kr/snd_bimo_", 0) == 0;
    })) << "its greeting";
    // The house passengers of a snow cast, and their snow cards, kept under the bus's number.
    const std::vector<CardAlbum::Card> cards = CardAlbum::cards();
    // The count is asserted first because the loop below would pass on an empty album.
    ASSERT_EQ(cards.size(), 12u);
    for (const CardAlbum::Card& card : cards) {
        EXPECT_EQ(card.bus, 1);
        EXPECT_NE(card.picture.find("_snow.png"), std::string::npos) << card.picture;
    }
    // A picture or sound that fails to load need not stop the ride, so the log is searched for
    // such complaints too.
    for (const std::string& line : harness.logLines()) {
        for (const char* complaint :
             {"Sprite: ", "TextureCache: ", "Skeleton: ", ": no sound file", ": cannot play"})
            EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace game::test
