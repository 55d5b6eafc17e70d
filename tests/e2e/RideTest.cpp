// A whole autoplayed ride of each bus, each with its own weather, time of day and language,
// from the first start (consent) through the main menu's popups to the ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "E2eSupport.h"

namespace e2e {
namespace {

struct Ride {
    int bus;
    const char* weather;
    const char* time;
    const char* lang;
    const char* logged;  // the ride line the game writes
    // The child also opens the quit and the pause questions once and answers the inviting
    // "no": the ride goes on as if they had not been asked.
    bool questions = false;
};

void PrintTo(const Ride& ride, std::ostream* out) {
    *out << "bus " << ride.bus << ", " << ride.weather << ", " << ride.time << ", " << ride.lang;
}

class WholeRide : public ::testing::TestWithParam<Ride> {};

TEST_P(WholeRide, PlaysFromTheFirstStartThroughBothStagesToTheEnding) {
    const Ride ride = GetParam();
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");

    std::vector<std::string> options{"--bus",     std::to_string(ride.bus),
                                     "--weather", ride.weather,
                                     "--time",    ride.time,
                                     "--lang",    ride.lang};
    if (ride.questions) options.push_back("--question-tour");
    const GameRun run = playGame(dir.path() / "data", server.url(), options);
    ASSERT_EQ(run.exitCode, 0) << run.log.size()
                               << " lines, last: " << (run.log.empty() ? "" : run.log.back());

    const std::vector<std::string> firstStart{
        "scene splash", "scene consent",         "scene main",      "popup event",
        "popup event",  "popup cross-promotion", "scene selection", "scene ride"};
    EXPECT_EQ(run.screens(), firstStart);
    EXPECT_TRUE(run.hasLine(ride.logged));

    const std::vector<std::string> play =
        run.moments({"chooses bus", "boarding card", "cabin", "ending", "done"});
    const std::vector<std::string> expected{"chooses bus " + std::to_string(ride.bus),
                                            "boarding card 1",
                                            "boarding card 2",
                                            "boarding card 3",
                                            "boarding card 4",
                                            "boarding card 5",
                                            "boarding card 6",
                                            "cabin",
                                            "cabin card 1",
                                            "cabin card 2",
                                            "cabin card 3",
                                            "cabin card 4",
                                            "cabin card 5",
                                            "cabin card 6",
                                            "ending of ride 1",
                                            "done after 1 ride, 0 offline"};
    EXPECT_EQ(play, expected);
    EXPECT_GE(run.count("sounds the horn"), 6u);
    const std::vector<std::string> asked =
        run.moments({"asks to quit", "pauses the ride", "answers the"});
    if (ride.questions) {
        EXPECT_EQ(asked, (std::vector<std::string>{
                             "asks to quit", "answers the quit question: stay", "pauses the ride",
                             "answers the pause question: stay"}));
    } else {
        EXPECT_EQ(asked, std::vector<std::string>{});
    }

    EXPECT_EQ(run.assetProblems(), std::vector<std::string>{});

    // The init request, the header's show, both events' shows and the cross-promotion's.
    // The header's show and the first event's leave in the same frame, side by side, so
    // the server may record either first.
    std::vector<Report> reports = server.reports();
    if (reports.size() > 2 && reports[1].endpoint == "/rpc/mobile/advertise/event" &&
        reports[2].endpoint == "/rpc/mobile/advertise/show") {
        std::swap(reports[1], reports[2]);
    }
    const std::vector<std::string> sent{
        "/rpc/mobile/other/main/init/v2", "/rpc/mobile/advertise/show",
        "/rpc/mobile/advertise/event", "/rpc/mobile/advertise/event", "/rpc/mobile/advertise/show"};
    ASSERT_EQ(endpoints(reports), sent);
    const std::string language = std::string(ride.lang) == "ko" ? "korean" : "english";
    EXPECT_EQ(reports[0].field("language"), language);
    EXPECT_EQ(reports[1].field("home"), "1");
    // The two event popups show in order, but in a fast run their reports are in flight at
    // once and may reach the server either way round.
    EXPECT_EQ(
        (std::set<std::string>{reports[2].field("event_name"), reports[3].field("event_name")}),
        (std::set<std::string>{"summer_festival", "new_buses"}));
    EXPECT_EQ(reports[2].field("type"), "show");
    EXPECT_EQ(reports[3].field("type"), "show");
    EXPECT_EQ(reports[4].field("popup"), "1");
    for (const Report& r : reports) {
        if (r.endpoint == reports[0].endpoint) continue;
        EXPECT_EQ(r.field("country"), language) << r.endpoint;
    }
}

// The same ride with a touch screen's fingers: every tap of the child enters SDL's event
// queue as a finger event with a device's own finger number, in a phone-shaped window.
TEST(FingerRide, PlaysTheWholeRideWithSdlFingerEventsAlone) {
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");
    const GameRun run = playGame(dir.path() / "data", server.url(),
                                 {"--bus", "1", "--weather", "rain", "--time", "day", "--lang",
                                  "en", "--fingers", "--window", "260x120"});
    ASSERT_EQ(run.exitCode, 0) << run.log.size()
                               << " lines, last: " << (run.log.empty() ? "" : run.log.back());
    const std::vector<std::string> play =
        run.moments({"consent accepted", "chooses bus", "taps the opening", "boarding card 6",
                     "cabin card 6", "ending", "done"});
    const std::vector<std::string> expected{"consent accepted",
                                            "chooses bus 1",
                                            "taps the opening",
                                            "boarding card 6",
                                            "cabin card 6",
                                            "ending of ride 1",
                                            "done after 1 ride, 0 offline"};
    EXPECT_EQ(play, expected);
    EXPECT_GE(run.count("sounds the horn"), 6u);
}

// Fast rides draw only the frames kept: each moment's screenshot is the frame of that moment,
// not the last one drawn before it.
TEST(FastRide, SavesAPictureOfEachMomentAndEachShowsItsOwnFrame) {
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");
    const fs::path shots = dir.path() / "shots";
    const GameRun run = playGame(dir.path() / "data", server.url(),
                                 {"--bus", "1", "--weather", "rain", "--time", "night", "--lang",
                                  "en", "--screenshots", shots.string()});
    ASSERT_EQ(run.exitCode, 0) << (run.log.empty() ? "" : run.log.back());
    std::set<std::string> moments, pictures;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(shots)) {
        ++files;
        const std::string name = entry.path().stem().string();  // "13-first-stop"
        moments.insert(name.substr(name.find('-') + 1));
        const std::string bytes = readFile(entry.path());
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
        pictures.insert(bytes);
    }
    for (const char* moment : {"splash", "consent", "main", "selection", "first-stop",
                               "boarding-card-6", "cabin", "cabin-card-6", "ending"})
        EXPECT_TRUE(moments.count(moment)) << moment;
    EXPECT_EQ(pictures.size(), files) << "two moments saved the same frame";
    const auto saved = std::count_if(run.log.begin(), run.log.end(), [](const std::string& line) {
        return line.rfind("screenshot: ", 0) == 0;
    });
    EXPECT_EQ(std::size_t(saved), files);
}

std::string rideName(const ::testing::TestParamInfo<Ride>& info) {
    static const char* const kBuses[] = {"Red", "Green", "Blue", "Yellow"};
    return std::string(kBuses[info.param.bus]) + "_" + info.param.weather + "_" + info.param.time +
           "_" + info.param.lang;
}

INSTANTIATE_TEST_SUITE_P(
    EachBus, WholeRide,
    ::testing::Values(Ride{0, "sunny", "day", "ko", "ride of bus 0, weather SUNNY, time DAY"},
                      Ride{1, "rain", "night", "en", "ride of bus 1, weather RAIN, time NIGHT",
                           true},
                      Ride{2, "snow", "day", "ko", "ride of bus 2, weather SNOW, time DAY"},
                      Ride{3, "snow", "night", "en", "ride of bus 3, weather SNOW, time NIGHT"}),
    rideName);

}  // namespace
}  // namespace e2e
