// The card album as the scripted child keeps and opens it: after three rides it holds their
// cards, newest first; cards earned in a ride that is killed half way are still there at the
// next start, with those of the three rides.
#include <gtest/gtest.h>

#include <regex>

#include "E2eSupport.h"

namespace e2e {
namespace {

struct AlbumLook {
    int shown = -1;
    int total = -1;
    std::string newest;  // the card picture, e.g. "2-4.png"
    int bus = -1;
};

// From the child's "album shows K of N cards, newest P of bus B".
AlbumLook albumSeen(const GameRun& run) {
    AlbumLook look;
    static const std::regex line(
        R"(album shows (\d+) of (\d+) cards(?:, newest (\S+) of bus (\d))?)");
    for (const auto& what : run.moments({"album shows"})) {
        std::smatch m;
        if (!std::regex_search(what, m, line)) continue;
        look.shown = std::stoi(m[1]);
        look.total = std::stoi(m[2]);
        if (m[3].matched) {
            look.newest = m[3];
            look.bus = std::stoi(m[4]);
        }
    }
    return look;
}

TEST(CardAlbum, HoldsTheCardsOfThreeRidesAndStillDoesAfterAKillAndARestart) {
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    const fs::path data = dir.path() / "data";

    const GameRun empty = playGame(data, server.url(), {"--album", "--rides", "0"});
    ASSERT_EQ(empty.exitCode, 0) << (empty.log.empty() ? "" : empty.log.back());
    EXPECT_EQ(albumSeen(empty).total, 0);

    const GameRun rides = playGame(data, server.url(), {"--rides", "3", "--bus", "1"});
    ASSERT_EQ(rides.exitCode, 0);
    // Every boarding and every cabin tap gives a card: twelve a ride.
    ASSERT_EQ(rides.count("boarding card") + rides.count("cabin card"), 36u);

    const GameRun after = playGame(data, server.url(), {"--album", "--rides", "0"});
    ASSERT_EQ(after.exitCode, 0);
    const AlbumLook three = albumSeen(after);
    EXPECT_EQ(three.total, 36);
    EXPECT_EQ(three.shown, 8) << "a spread of the book";
    EXPECT_EQ(three.bus, 1);
    EXPECT_EQ(three.newest.rfind("2-", 0), 0u)
        << "the last cabin card comes first: " << three.newest;
    EXPECT_EQ(after.count("turns a page of the album"), 1u);

    // A ride killed once two boarding cards have come.
    {
        const fs::path log = dir.path() / "killed.log";
        Process game(gameArguments(data, server.url(), {"--rides", "1", "--bus", "3"}),
                     dir.path() / "killed.out", log);
        ASSERT_TRUE(game.started());
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (readFile(log).find("autoplay: boarding card 2") == std::string::npos &&
               Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(readFile(log).find("autoplay: boarding card 2"), std::string::npos);
        game.kill(SIGKILL);
    }
    const GameRun restarted = playGame(data, server.url(), {"--album", "--rides", "0"});
    ASSERT_EQ(restarted.exitCode, 0);
    const AlbumLook kept = albumSeen(restarted);
    EXPECT_GE(kept.total, 38) << "the three rides' cards and the killed ride's first two";
    EXPECT_LE(kept.total, 40);
    EXPECT_EQ(kept.bus, 3);
    EXPECT_EQ(kept.newest.rfind("1-", 0), 0u)
        << "a boarding card of the killed ride: " << kept.newest;
    EXPECT_EQ(restarted.assetProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
