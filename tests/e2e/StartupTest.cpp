// Starts of the game as the server's state and the data directory make them: consent once,
// promotion popups once per period, the service notices that end the app, and no server
// (an autoplay that the game ends before its rides says so in its exit code).
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace e2e {
namespace {

// The autoplay was asked for rides the game ended before: exit code 4 and one line.
void expectEndedBeforeTheRides(const GameRun& run, const std::string& played) {
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.count("done after"), 0u);
    EXPECT_TRUE(run.hasLine("busride: the game ended before the autoplay was done; " + played));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Startup, SecondStartOnTheSameDataSkipsConsentAndThePopupsAlreadySeen) {
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    const fs::path data = dir.path() / "data";

    const GameRun first = playGame(data, server.url(), {"--bus", "2", "--lang", "en"});
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.count("scene consent"), 1u);
    EXPECT_EQ(first.count("popup event"), 2u);
    const std::size_t reportsAfterFirst = server.reports().size();

    const GameRun second = playGame(data, server.url(), {"--bus", "1"});
    ASSERT_EQ(second.exitCode, 0);
    const std::vector<std::string> screens{"scene splash", "scene main", "scene selection",
                                           "scene ride"};
    EXPECT_EQ(second.screens(), screens) << "events sleep and the cross-promotion waits an hour";
    EXPECT_TRUE(second.hasLine("done after 1 ride"));
    EXPECT_EQ(second.assetProblems(), std::vector<std::string>{});

    // The language decided at the first start stays: --lang is only the device's language.
    const std::vector<Report> reports = server.reports();
    const std::vector<std::string> sent{"/rpc/mobile/other/main/init/v2",
                                        "/rpc/mobile/advertise/show"};
    ASSERT_EQ(reports.size(), reportsAfterFirst + 2);
    const std::vector<Report> later(reports.begin() + long(reportsAfterFirst), reports.end());
    EXPECT_EQ(endpoints(later), sent);
    EXPECT_EQ(later[0].field("language"), "english");
}

TEST(Startup, MaintenanceShowsItsNoticeAndEndsTheAppBeforeAnyRide) {
    TempDir dir;
    DevServer server(dir.path(), [](std::string config) {
        return replaced(config, R"("status": "active")", R"("status": "maintenance")");
    });
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");
    const GameRun run = playGame(dir.path() / "data", server.url(), {});
    expectEndedBeforeTheRides(run, "played 0 of 1 ride");
    const std::vector<std::string> screens{"scene splash", "scene consent", "scene main",
                                           "popup maintenance"};
    EXPECT_EQ(run.screens(), screens);
    EXPECT_EQ(run.count("closes the maintenance popup"), 1u);
    EXPECT_EQ(endpoints(server.reports()),
              std::vector<std::string>{"/rpc/mobile/other/main/init/v2"});
    EXPECT_EQ(run.assetProblems(), std::vector<std::string>{});
}

TEST(Startup, NewerVersionOnTheServerAsksForTheUpdateThenEnds) {
    // The scripted child confirms and meets the grown-ups' gate, which it closes: no store
    // page is asked for, and the app ends all the same. Without the gate the page is asked
    // for at once.
    const struct {
        std::vector<std::string> options;
        std::size_t gates;
        bool storeAsked;
    } cases[] = {{{"--lang", "ko"}, 1, false}, {{"--lang", "ko", "--no-parental-gate"}, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        TempDir dir;
        DevServer server(dir.path(), [](std::string config) {
            return replaced(config, R"("version_code": 1,)", R"("version_code": 99,)");
        });
        ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");
        const GameRun run = playGame(dir.path() / "data", server.url(), c.options);
        expectEndedBeforeTheRides(run, "played 0 of 1 ride");
        const std::vector<std::string> screens{"scene splash", "scene consent", "scene main",
                                               "popup update"};
        EXPECT_EQ(run.screens(), screens);
        EXPECT_EQ(run.count("the grown-ups' gate"), c.gates);
        EXPECT_EQ(run.count("closes the grown-ups' gate"), c.gates);
        EXPECT_EQ(run.hasLine("for the update (not opened: headless)"), c.storeAsked);
        EXPECT_EQ(endpoints(server.reports()),
                  std::vector<std::string>{"/rpc/mobile/other/main/init/v2"});
        EXPECT_EQ(run.assetProblems(), std::vector<std::string>{});
    }
}

// A port that was free a moment ago and has nobody listening now.
int goneServerPort(const TempDir& dir) {
    DevServer gone(dir.path());
    return gone.port();
}

TEST(Startup, NoServerShowsTheNetworkNoticeWhoseButtonLeadsOnToTheRides) {
    TempDir dir;
    const int port = goneServerPort(dir);
    ASSERT_NE(port, 0);
    const GameRun run =
        playGame(dir.path() / "data", "http://127.0.0.1:" + std::to_string(port), {"--rides", "2"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.hasLine("autoplay: done after 2 rides, 2 offline"));
    const std::vector<std::string> screens{"scene splash",        "scene consent",   "scene main",
                                           "popup network-error", "scene selection", "scene ride"};
    EXPECT_EQ(run.screens(), screens);
    EXPECT_TRUE(run.hasLine("busride: no answer from the server at http://127.0.0.1:" +
                            std::to_string(port)));
    EXPECT_EQ(run.count("closes the network-error popup"), 1u);
    EXPECT_EQ(run.assetProblems(), std::vector<std::string>{});
}

// The setting off for good, or --quit-when-offline for one run: the notice ends the game.
TEST(Startup, NoServerWithOfflinePlayOffEndsAtTheNetworkNoticeWithNoRidePlayed) {
    for (const bool bySetting : {true, false}) {
        SCOPED_TRACE(bySetting ? "offline_play=false" : "--quit-when-offline");
        TempDir dir;
        const int port = goneServerPort(dir);
        ASSERT_NE(port, 0);
        const fs::path data = dir.path() / "data";
        std::vector<std::string> extra{"--rides", "2"};
        if (bySetting)
            storeSetting(data, "offline_play", false);
        else
            extra.push_back("--quit-when-offline");
        const GameRun run = playGame(data, "http://127.0.0.1:" + std::to_string(port), extra);
        expectEndedBeforeTheRides(run, "played 0 of 2 rides");
        const std::vector<std::string> screens{"scene splash", "scene consent", "scene main",
                                               "popup network-error"};
        EXPECT_EQ(run.screens(), screens);
        EXPECT_EQ(run.count("closes the network-error popup"), 1u);
    }
}

}  // namespace
}  // namespace e2e
