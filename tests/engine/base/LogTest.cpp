#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Log.h"

TEST(Log, CapturesLinesExactlyAsFormatted) {
    eng::LogCapture capture;
    eng::log("____ %s [%d] %s , Weather Is SNOW", "GameBus.cpp", 120, "setWeatherEffect");
    eng::log("%s", "");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "____ GameBus.cpp [120] setWeatherEffect , Weather Is SNOW");
    EXPECT_EQ(capture.lines()[1], "");
}

TEST(Log, CaptureSeesOnlyItsOwnLifetime) {
    eng::log("before");
    eng::LogCapture capture;
    eng::log("during");
    EXPECT_FALSE(capture.contains("before"));
    EXPECT_TRUE(capture.contains("during"));
}

TEST(Log, LongLinesAreNotTruncated) {
    eng::LogCapture capture;
    std::string big(5000, 'x');
    eng::log("%s!", big.c_str());
    EXPECT_EQ(capture.lines().at(0), big + "!");
}

TEST(Log, WorkersMayLogConcurrently) {
    eng::LogCapture capture;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 100; ++i) eng::log("w%d %d", t, i);
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(capture.lines().size(), 400u);
    EXPECT_EQ(capture.count("w3 99"), 1u);
}
