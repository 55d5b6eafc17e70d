// How both stages are built for each bus: the dashboard table, the controls, the outside
// picture and its overlays, the cabin picture and its passengers, the place alternating
// between rides and the shuffles.
#include <algorithm>
#include <map>
#include <set>

#include "GameBusTestFixture.h"
#include "engine/scene/MenuItemSprite.h"

namespace game::test {
namespace {

// Height of the design area. Positions below are written as kH minus the distance from the top,
// because y grows upwards: kH - 524 is 90.
constexpr float kH = 614;

// Expected road-stage set-up of one bus. objects and positions run in parallel, in the order of
// game->dashboardObjects, so an entry moved in one array must be moved in the other.
struct Dashboard {
    int bus;
    const char* folder;
    const char* objects[3];
    eng::Vec2 positions[3];
    eng::Vec2 stick;
};

// Two pairings cross here: buses 0 and 3 use the bus_kobble_ files and 1 and 2 the plain bus_
// ones, while 0 and 2 share the letters o, n, l and 1 and 3 the letters t, v, r. Buses that share
// letters also share a layout to within a few points, such as 524 against 522 from the top, so a
// row read for the wrong bus still fails.
const Dashboard kDashboards[] = {
    {0,
     "game0_0/background/character/red/",
     {"bus_kobble_1_o", "bus_kobble_1_n", "bus_kobble_1_l"},
     {{876, kH - 524}, {723, kH - 456}, {222, kH - 481}},
     {337, kH - 556}},
    {1,
     "game0_0/background/character/green/",
     {"bus_1_t", "bus_1_v", "bus_1_r"},
     {{194, kH - 470}, {839, kH - 506}, {513, kH - 511}},
     {694, kH - 556}},
    {2,
     "game0_0/background/character/blue/",
     {"bus_1_o", "bus_1_n", "bus_1_l"},
     {{876, kH - 522}, {723, kH - 460}, {221, kH - 479}},
     {337, kH - 556}},
    {3,
     "game0_0/background/character/yellow/",
     {"bus_kobble_1_t", "bus_kobble_1_v", "bus_kobble_1_r"},
     {{194, kH - 471}, {838, kH - 510}, {514, kH - 513}},
     {694, kH - 556}},
};

TEST_F(GameBusTest, RoadStageOfEachBusFollowsItsDashboardTable) {
    for (const Dashboard& d : kDashboards) {
        SCOPED_TRACE(d.bus);
        start(d.bus);
        const std::string folder = d.folder;
        EXPECT_EQ(relative(game->busFolder), folder);
        ASSERT_EQ(game->dashboardObjects.size(), 3u);
        // Idle animation by index: the first object loops "2" and the other two loop "1",
        // whichever bus it is.
        const char* idle[] = {"2", "1", "1"};
        for (int i = 0; i < 3; ++i) {
            eng::SkeletonNode* object = game->dashboardObjects[i].get();
            EXPECT_EQ(skeletonFile(object), folder + d.objects[i] + ".json");
            EXPECT_EQ(object->getPosition(), d.positions[i]);
            // Tag 1 means the object is free to be touched; it turns -1 while a reaction runs.
            EXPECT_EQ(object->getTag(), 1);
            EXPECT_EQ(object->getLocalZOrder(), 4);
            EXPECT_EQ(object->getParent(), game->roadLayer.get());
            EXPECT_EQ(animationOn(object, 0), idle[i]);
            EXPECT_TRUE(object->getCurrent(0)->isLooping());
        }
        ASSERT_NE(game->stick, nullptr);
        EXPECT_EQ(game->stick->getPosition(), d.stick);
        EXPECT_TRUE(showsFile(game->stick, folder + "stick1.png"));
        EXPECT_TRUE(game->stickUp);
        // The pressed picture is a child of the stick and exists from the start, so pulling the
        // stick swaps visibility and loads nothing here.
        auto* down = game->stick->getChildByName<eng::Sprite>("downStick");
        ASSERT_NE(down, nullptr);
        EXPECT_FALSE(down->isVisible());
        EXPECT_TRUE(showsFile(down, folder + "stick2.png"));

        ASSERT_NE(game->wheel, nullptr);
        EXPECT_EQ(game->wheel->getPosition(), eng::Vec2(511, kH - 490));
        EXPECT_EQ(game->wheel->getLocalZOrder(), 4);
        auto* hornItem = dynamic_cast<eng::MenuItemSprite*>(horn());
        ASSERT_NE(hornItem, nullptr);
        EXPECT_TRUE(showsFile(static_cast<eng::Sprite*>(hornItem->getNormalImage()),
                              folder + "handle2.png"));
        EXPECT_TRUE(showsFile(static_cast<eng::Sprite*>(hornItem->getSelectedImage()),
                              folder + "handle3.png"));
        // The horn sits in the wheel's centre.
        EXPECT_LT(
            (eng::Harness::worldCentre(hornItem) - eng::Harness::worldCentre(game->wheel)).length(),
            0.5f);
        // The prompt stands 130 points above the wheel's centre, at y 254.
        EXPECT_EQ(game->boardPrompt->getPosition(), eng::Vec2(511, kH - 490 + 130));
        EXPECT_FALSE(game->boardPrompt->isVisible());
        EXPECT_FALSE(game->roadLayer->isVisible()) << "hidden behind the opening";
        // The cabin waits one design width to the right of the screen; it has arrived once its x
        // is 0.
        EXPECT_EQ(game->cabinLayer->getPosition(), eng::Vec2(1024, 0));
    }
}

TEST_F(GameBusTest, SevenRoadPassengersWaitHiddenOnTheOutsidePicture) {
    // One bus from each of the two file families is enough, as the names differ between the
    // families and not within them.
    for (int bus : {0, 1}) {
        start(bus);
        ASSERT_EQ(game->passengers.size(), 7u);
        std::vector<std::string> names = namesOf(game->passengers);
        // The list is shuffled, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
        const std::string base = bus == 0 ? "game0_0/background/obj_character/bus_kobble_1_"
                                          : "game0_0/background/obj_character/bus_1_";
        for (const auto& p : game->passengers) {
            // The name is the index into the picture letters, which start at b on the road: "0"
            // gives b and "6" gives h. In the cabin they start at a.
            const char letter = static_cast<char>('b' + std::stoi(p->getName()));
            EXPECT_EQ(skeletonFile(p.get()), base + letter + ".json");
            EXPECT_FALSE(p->isVisible());
            EXPECT_EQ(p->getTag(), 0);
            EXPECT_EQ(p->getParent(), game->outside());
            EXPECT_EQ(p->getLocalZOrder(), 1);
        }
    }
}

// One time and weather pair with what it should show. Time is 0 for day and 1 for night; weather
// is 0 for clear, 1 for rain and 2 for snow, and the last two share the cloud picture, so the
// overlays alone tell them apart.
struct Outside {
    int time, weather;
    const char* timeWord;
    const char* skyWord;
    std::vector<std::string> overlays;  // in drawing order
};

TEST_F(GameBusTest, OutsidePictureAndOverlaysMatchTimeAndWeather) {
    const std::string w = "game0_0/background/weather/";
    const Outside cases[] = {
        {0, 0, "day", "sunny", {}},
        {1, 0, "night", "sunny", {w + "1_light.json"}},
        {0, 1, "day", "cloud", {w + "1_rain.json", w + "1_wiper.json"}},
        {0, 2, "day", "cloud", {w + "1_snow.json", w + "1_wiper.json"}},
        {1, 1, "night", "cloud", {w + "1_light.json", w + "1_rain.json", w + "1_wiper.json"}},
        {1, 2, "night", "cloud", {w + "1_light.json", w + "1_snow.json", w + "1_wiper.json"}},
    };
    std::set<std::string> places;
    for (const Outside& c : cases) {
        for (unsigned s : {1u, 2u}) {  // two seeds: both places come up
            seed = s;
            // Cleared for each start, so the log line found below cannot come from an earlier one.
            harness.log().clear();
            start(2, c.time, c.weather);
            const std::string place = game->inCity ? "city" : "yard";
            places.insert(place);
            const std::string file =
                "game0_0/background/out/" + place + "_" + c.timeWord + "_" + c.skyWord + ".png";
            SCOPED_TRACE(file);
            eng::Sprite* b = game->outside();
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(showsFile(b, file));
            // The picture sits 30 points above the middle of the design area, at y 337.
            EXPECT_EQ(b->getPosition(), eng::Vec2(512, 307 + 30));
            EXPECT_EQ(b->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
            EXPECT_EQ(b->getLocalZOrder(), 0);
            EXPECT_TRUE(harness.log().containsSubstring(
                "] getBackGround , BackGround File Name :: " + file));

            std::vector<std::string> overlays;
            // The overlays are compared as an ordered list, so the children must first be put into
            // drawing order.
            game->roadLayer->sortAllChildren();
            for (const auto& child : game->roadLayer->getChildren()) {
                auto* skeleton = dynamic_cast<eng::SkeletonNode*>(child.get());
                // Order 2 picks out the overlays; the dashboard skeletons on the same layer have
                // order 4 and are skipped.
                if (!skeleton || child->getLocalZOrder() != 2) continue;
                overlays.push_back(skeletonFile(skeleton));
                EXPECT_EQ(animationOn(skeleton, 0), "1");
                const std::string name = overlays.back();
                // Neither light nor wiper leaves rain and snow, which both cover the view from its
                // centre.
                const eng::Vec2 at = name.find("light") != std::string::npos ? eng::Vec2(508, 199)
                                     : name.find("wiper") != std::string::npos
                                         ? eng::Vec2(510, 363)
                                         : eng::Vec2(512, 307);
                EXPECT_EQ(skeleton->getPosition(), at) << name;
            }
            EXPECT_EQ(overlays, c.overlays);
        }
    }
    // Fails if both seeds gave the same place in all cases, since half of the file names would
    // then go unchecked.
    EXPECT_EQ(places, (std::set<std::string>{"city", "yard"}));
}

// One ride with its expected cabin. The rows show that bad weather by day already brings the night
// picture, and that animation "3" belongs to snow with the plain bus_2_ passengers: bus 1 has it
// in snow, while bus 3 keeps "1" in the same weather.
struct Cabin {
    int bus, time, weather;
    const char* picture;
    const char* passengerBase;
    const char* animation;
};

TEST_F(GameBusTest, CabinPictureIsTheNightOneAtNightOrInBadWeatherAndPassengersSitInSeats) {
    const Cabin cases[] = {
        {2, 0, 0, "game0_0/background/in/blue_back_day.jpg", "bus_2_", "1"},
        {0, 0, 1, "game0_0/background/in/red_back_night.jpg", "bus_kobble_2_", "1"},
        {1, 0, 2, "game0_0/background/in/green_back_night.jpg", "bus_2_", "3"},
        {3, 1, 0, "game0_0/background/in/yellow_back_night.jpg", "bus_kobble_2_", "1"},
        {3, 0, 2, "game0_0/background/in/yellow_back_night.jpg", "bus_kobble_2_", "1"},
    };
    // Seat slots (x, distance from the top) and their z-orders.
    const std::map<std::pair<int, int>, int> slots{{{351, 181}, 0}, {{661, 181}, 0},
                                                   {{257, 317}, 2}, {{755, 317}, 2},
                                                   {{171, 462}, 5}, {{834, 462}, 4}};
    const char* colours[] = {"red", "green", "blue", "yellow"};
    for (const Cabin& c : cases) {
        SCOPED_TRACE(c.picture);
        start(c.bus, c.time, c.weather);
        beginPlay();
        driveToCabin();
        // The picture is the cabin layer's first child; seats and passengers are children of the
        // picture and not of the layer.
        auto* cabin = dynamic_cast<eng::Sprite*>(game->cabinLayer->getChildren().front().get());
        ASSERT_NE(cabin, nullptr);
        EXPECT_TRUE(showsFile(cabin, c.picture));
        EXPECT_EQ(cabin->getPosition(), eng::Vec2(512, 307));

        const std::string seatBase = std::string("game0_0/background/seat/") + colours[c.bus];
        int seats = 0;
        for (const auto& child : cabin->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
            // Passengers are skeletons and fail the cast, so just the two seat pictures are
            // counted.
            if (!sprite) continue;
            ++seats;
            // The seat pictures are layered between the passengers: order 1 covers the back row at
            // 0, and order 3 covers the middle row at 2. The front row, at 4 and 5, is drawn over
            // both.
            if (child->getLocalZOrder() == 1) {
                EXPECT_TRUE(showsFile(sprite, seatBase + "_1.png"));
                EXPECT_EQ(sprite->getPosition(), eng::Vec2(512, kH - 371));
            } else {
                EXPECT_EQ(child->getLocalZOrder(), 3);
                EXPECT_TRUE(showsFile(sprite, seatBase + "_2.png"));
                EXPECT_EQ(sprite->getPosition(), eng::Vec2(512, kH - 494));
            }
        }
        EXPECT_EQ(seats, 2);

        // Six here against seven on the road, because one road passenger is left out of each ride.
        ASSERT_EQ(game->passengers.size(), 6u);
        std::map<std::pair<int, int>, int> taken;
        for (const auto& p : game->passengers) {
            const char letter = static_cast<char>('a' + std::stoi(p->getName()));
            EXPECT_EQ(skeletonFile(p.get()), std::string("game0_0/background/obj_character/") +
                                                 c.passengerBase + letter + ".json");
            EXPECT_EQ(p->getParent(), cabin);
            // The slots are whole numbers, so the casts to int lose nothing and the pair can serve
            // as a map key.
            const int x = static_cast<int>(p->getPositionX());
            const int fromTop = static_cast<int>(kH - p->getPositionY());
            taken[{x, fromTop}] = p->getLocalZOrder();  // the slot's z-order travels with it
            EXPECT_EQ(p->getTag(), 0);
            EXPECT_EQ(animationOn(p.get(), 0), c.animation);
        }
        // Comparing whole maps proves that each slot is taken once, without fixing who sits where.
        // Two passengers in one slot would share a key and leave only five entries.
        EXPECT_EQ(taken, slots);
    }
}

TEST_F(GameBusTest, RidesAlternatePlaceAndDifferInPassengerOrderAndSeating) {
    start(1);
    const bool firstInCity = game->inCity;
    const std::vector<std::string> roadOrder1 = namesOf(game->passengers);
    beginPlay();

    // Every boarding is one of the first six of the shuffled list, never the seventh.
    std::vector<std::string> boarded;
    // After a boarding the bus has to be driving again before the next sign can be awaited; the
    // first round needs no such wait, as beginPlay has just run.
    for (int i = 0; i < GameBus::kPassengerCount; ++i) {
        if (i > 0) {
            ASSERT_TRUE(waitUntilDriving());
        }
        ASSERT_TRUE(waitForBoardingSign());
        // Read before boarding, because currentPassenger may point to someone else afterwards.
        boarded.push_back(game->passengers[game->currentPassenger]->getName());
        boardNextPassenger();
    }
    ASSERT_TRUE(
        runUntil([&] { return game->stage == 1 && game->cabinLayer->getPositionX() == 0; }, 10));
    // Taken from the copy made at the start, as game->passengers holds the cabin's six by now.
    // Both lists are sorted because the test fixes who boards and not in which order.
    std::vector<std::string> firstSix(roadOrder1.begin(), roadOrder1.begin() + 6);
    std::vector<std::string> sortedBoarded = boarded;
    std::sort(sortedBoarded.begin(), sortedBoarded.end());
    std::sort(firstSix.begin(), firstSix.end());
    EXPECT_EQ(sortedBoarded, firstSix);
    EXPECT_EQ(std::count(boarded.begin(), boarded.end(), roadOrder1[6]), 0);

    std::map<std::string, eng::Vec2> seating1;
    for (const auto& p : game->passengers) seating1[p->getName()] = p->getPosition();
    const std::vector<std::string> cabinOrder1 = namesOf(game->passengers);

    tapEveryCaller();
    // Once the last caller is taken the game returns to the road stage for its ending, and that
    // road is built anew, with the other place and a new shuffle.
    ASSERT_TRUE(runUntil([&] { return game->isEnding && game->stage == 0; }, 15));
    EXPECT_NE(game->inCity, firstInCity);
    // The log still holds the first ride's line, but that line names the other place and so cannot
    // match here.
    EXPECT_TRUE(harness.log().containsSubstring(std::string("BackGround File Name :: game0_0/"
                                                            "background/out/") +
                                                (game->inCity ? "city" : "yard")));
    const std::vector<std::string> roadOrder2 = namesOf(game->passengers);
    // Seven names have 5040 orders, so a new shuffle could repeat the old one by chance, though
    // rarely.
    EXPECT_NE(roadOrder2, roadOrder1);

    // The tap after the pause leaves the ending; the opening picture with isEnding cleared marks
    // the start of the second ride.
    harness.advance(3.0);
    harness.tap({100, 300});
    ASSERT_TRUE(runUntil([&] { return openingPicture() != nullptr && !game->isEnding; }, 5));
    beginPlay();
    driveToCabin();
    std::map<std::string, eng::Vec2> seating2;
    for (const auto& p : game->passengers) seating2[p->getName()] = p->getPosition();
    // Seats are compared by name and the list by order, so both shuffles have to change between
    // the rides.
    EXPECT_NE(seating2, seating1);
    EXPECT_NE(namesOf(game->passengers), cabinOrder1);
}

}  // namespace
}  // namespace game::test
