/*
 * Checks what reaches the log by holding a LogCapture, which collects lines while it lives. The
 * tests format messages, log from several threads and change the level, then compare the captured
 * text. The level is shared by the whole program, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Log.h"

TEST(Log, CapturesLinesExactlyAsFormatted) {
    eng::LogCapture capture;
    eng::log("____ %s [%d] %s , Weather Is SNOW", "GameBus.cpp", 120, "setWeatherEffect");
    eng::log("%s", "");
    // An empty message still counts as a line. The assertion stops the test before the indexing
    // below could run past the end.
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
    // at(0) throws if nothing was captured, where plain indexing would be undefined.
    EXPECT_EQ(capture.lines().at(0), big + "!");
}

TEST(Log, WorkersMayLogConcurrently) {
    eng::LogCapture capture;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 100; ++i) eng::log("w%d %d", t, i);
        });
    // All threads must have finished before the lines are read: 4 threads of 100 messages make
    // 400.
    for (auto& w : workers) w.join();
    EXPECT_EQ(capture.lines().size(), 400u);
    EXPECT_EQ(capture.count("w3 99"), 1u);
}

TEST(Log, DropsLinesBelowTheChosenLevel) {
    // Kept so that the last line can restore it; otherwise later tests in this program would run
    // at the Error level.
    const eng::LogLevel before = eng::Log::level();
    EXPECT_EQ(before, eng::LogLevel::Info);  // the default
    eng::LogCapture capture;
    const auto logEach = [] {
        eng::logDebug("d");
        eng::log("i");
        eng::logWarning("w");
        eng::logError("e");
    };
    logEach();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"i", "w", "e"}));
    // Empties the capture so the next comparison holds only the lines of the next round.
    capture.clear();
    eng::Log::setLevel(eng::LogLevel::Debug);
    logEach();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"d", "i", "w", "e"}));
    capture.clear();
    eng::Log::setLevel(eng::LogLevel::Error);
    logEach();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"e"}));
    eng::Log::setLevel(before);
}

TEST(Log, LevelNames) {
    eng::LogLevel level = eng::LogLevel::Error;
    const std::pair<const char*, eng::LogLevel> names[] = {{"debug", eng::LogLevel::Debug},
                                                           {"info", eng::LogLevel::Info},
                                                           {"warning", eng::LogLevel::Warning},
                                                           {"error", eng::LogLevel::Error}};
    // "error" is last in the table, so level ends as Error, the value the refused names below must
    // leave alone.
    for (const auto& [name, expected] : names) {
        ASSERT_TRUE(eng::Log::parseLevel(name, level)) << name;
        EXPECT_EQ(level, expected);
    }
    // Names match whole and in lower case: neither "Info" nor the short "warn" is taken.
    for (const char* bad : {"", "Info", "warn", "verbose"}) {
        EXPECT_FALSE(eng::Log::parseLevel(bad, level)) << bad;
        EXPECT_EQ(level, eng::LogLevel::Error);  // untouched
    }
}
