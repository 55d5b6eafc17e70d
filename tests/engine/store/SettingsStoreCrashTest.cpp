// A child process writes and flushes counters in a loop and reports each flushed value
// through a pipe; it is killed with SIGKILL at random moments. After every kill the file
// must open as it is and hold the last reported value or the one after it, with every
// key of that flush agreeing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "engine/base/Log.h"
#include "engine/store/SettingsStore.h"
#include "tests/support/ScratchDir.h"

using eng::SettingsStore;

namespace {

constexpr const char* kChildEnv = "BUSRIDE_SETTINGS_CRASH_CHILD";

// Large enough that a flush spans several database pages.
std::string payloadFor(int counter) {
    return std::string(static_cast<std::size_t>(500 + (counter * 37) % 9000),
                       static_cast<char>('a' + counter % 26));
}

[[noreturn]] void runChild(const char* path) {
    eng::Log::setEchoToStderr(false);
    SettingsStore store;
    if (!store.open(path)) std::_Exit(3);
    int counter = store.getIntegerForKey("counter", 0);
    for (;;) {
        ++counter;
        store.setIntegerForKey("counter", counter);
        store.setStringForKey("counter_text", std::to_string(counter));
        store.setStringForKey("payload", payloadFor(counter));
        store.setDoubleForKey("half", counter / 2.0);
        if (!store.flush()) std::_Exit(4);
        if (::write(STDOUT_FILENO, &counter, sizeof counter) != sizeof counter) std::_Exit(5);
    }
}

// The test binary is also the writer: started again with the variable set, it becomes the
// child before any test runs.
const bool kChildRole = [] {
    if (const char* path = std::getenv(kChildEnv)) runChild(path);
    return false;
}();

struct ChildRun {
    int lastReported = -1;  // -1: nothing reported
    bool killed = false;
    int status = 0;
};

// Kills the child `delay` after its start, or after its first report when
// `afterFirstReport`, and collects every value it reported.
ChildRun runAndKill(const std::string& path, bool afterFirstReport,
                    std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::setenv(kChildEnv, path.c_str(), 1);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        ::execv(self, argv);
        std::_Exit(127);
    }
    ::close(fds[1]);

    ChildRun run;
    int value = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    // Reads one whole report; false at the end of the stream.
    auto readReport = [&] {
        std::size_t have = 0;
        while (have < sizeof value) {
            ssize_t n = ::read(fds[0], bytes + have, sizeof value - have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            have += static_cast<std::size_t>(n);
        }
        run.lastReported = value;
        return true;
    };
    if (afterFirstReport) readReport();
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    while (readReport()) {
    }
    ::close(fds[0]);
    ::waitpid(pid, &run.status, 0);
    run.killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
    return run;
}

}  // namespace

TEST(SettingsStoreCrash, FlushedValuesSurviveKillNineAtAnyMoment) {
    ASSERT_FALSE(kChildRole);
    testsupport::ScratchDir tmp;
    const std::string path = tmp / "settings.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // Kills timed from the start land in start-up, in the first open or mid-loop; those
    // timed from the first report always land mid-loop, however slow the start-up is.
    std::uniform_int_distribution<int> fromStartUs(0, 40000);
    std::uniform_int_distribution<int> fromReportUs(0, 15000);

    constexpr int kKills = 80;
    int floor = 0;  // the highest value known to be flushed
    int runsThatReported = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(testing::Message() << "kill #" << i);
        bool afterFirstReport = i % 2 == 1;
        auto delay = std::chrono::microseconds(afterFirstReport ? fromReportUs(random)
                                                                : fromStartUs(random));
        ChildRun run = runAndKill(path, afterFirstReport, delay);
        ASSERT_TRUE(run.killed) << "child ended by itself, status " << run.status;
        if (run.lastReported >= 0) {
            ++runsThatReported;
            // It went on from the stored value, so it got further than any run before.
            ASSERT_GT(run.lastReported, floor);
            floor = run.lastReported;
        }

        eng::LogCapture log;
        SettingsStore store;
        ASSERT_TRUE(store.open(path));
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
        int counter = store.getIntegerForKey("counter", 0);
        // A flush may have committed just before its report was written.
        ASSERT_GE(counter, floor);
        ASSERT_LE(counter, floor + 1);
        if (counter > 0) {
            EXPECT_EQ(store.getStringForKey("counter_text"), std::to_string(counter));
            EXPECT_EQ(store.getStringForKey("payload"), payloadFor(counter));
            EXPECT_EQ(store.getDoubleForKey("half"), counter / 2.0);
        }
        floor = counter;
    }
    std::printf("%d kills, %d children reported, last counter %d\n", kKills, runsThatReported,
                floor);
    // Every child waited for got as far as flushing.
    EXPECT_GE(runsThatReported, kKills / 2);
}
