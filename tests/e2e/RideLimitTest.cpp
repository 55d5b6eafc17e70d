// The grown-ups' rides a day as the scripted child meets them: with a limit of one, the
// restart after the ride shows the sleeping bus and play ends there; the next start of the
// same day goes from the start bar straight to the sleeping bus.
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace e2e {
namespace {

TEST(RideLimit, WithOneRideADayTheRestartShowsTheSleepingBusAndTheNextStartToo) {
    TempDir dir;
    DevServer server(dir.path());
    ASSERT_NE(server.port(), 0);
    const fs::path data = dir.path() / "data";
    const fs::path shots = dir.path() / "shots";

    const GameRun first = playGame(
        data, server.url(),
        {"--bus", "0", "--lang", "ko", "--ride-limit", "1", "--screenshots", shots.string()});
    ASSERT_EQ(first.exitCode, 0) << (first.log.empty() ? "" : first.log.back());
    const std::vector<std::string> end{"ending of ride 1", "restarts", "scene sleep",
                                       "done after 1 ride, the rides of the day"};
    EXPECT_EQ(first.moments({"ending", "restarts", "scene sleep", "done"}), end);
    EXPECT_EQ(first.assetProblems(), std::vector<std::string>{});
    bool sleepShot = false;
    for (const auto& file : fs::directory_iterator(shots))
        sleepShot =
            sleepShot || file.path().filename().string().find("-sleep.png") != std::string::npos;
    EXPECT_TRUE(sleepShot) << "a picture of the sleeping bus in " << shots;

    const GameRun second = playGame(data, server.url(), {"--bus", "1"});
    const std::vector<std::string> screens{"scene splash", "scene main", "scene sleep"};
    EXPECT_EQ(second.screens(), screens);
    EXPECT_EQ(second.count("scene ride"), 0u);
    EXPECT_EQ(second.exitCode, 4) << "no ride was played";
}

}  // namespace
}  // namespace e2e
