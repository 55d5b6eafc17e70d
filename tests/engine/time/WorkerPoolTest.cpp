// The worker pool: its size follows the CPUs the process may use, not the machine's, and its
// threads run below the main thread's priority.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/time/WorkerPool.h"

using eng::WorkerPool;

namespace {

// Pins the calling thread to the first `count` CPUs of its mask; puts the mask back after.
class Pinned {
  public:
    explicit Pinned(int count) {
        CPU_ZERO(&before_);
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < count; ++cpu)
            if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &fewer), ++kept;
        ok_ = sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }
    bool ok() const { return ok_; }

  private:
    cpu_set_t before_;
    bool ok_ = false;
};

}  // namespace

TEST(WorkerPool, UsableCpusFollowTheAffinityMask) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    EXPECT_EQ(WorkerPool::usableCpus(), CPU_COUNT(&mine));
    {
        Pinned one(1);
        ASSERT_TRUE(one.ok());
        EXPECT_EQ(WorkerPool::usableCpus(), 1);
    }
    if (CPU_COUNT(&mine) >= 2) {
        Pinned two(2);
        ASSERT_TRUE(two.ok());
        EXPECT_EQ(WorkerPool::usableCpus(), 2);
    }
    EXPECT_EQ(WorkerPool::usableCpus(), CPU_COUNT(&mine));
}

TEST(WorkerPool, SharedPoolKeepsACpuForTheMainThreadAndUsesAtMostTwo) {
    const int cases[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {64, 2}};
    for (const auto& c : cases) EXPECT_EQ(WorkerPool::sharedThreadsFor(c[0]), c[1]) << c[0];
}

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int ownNice() {
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

}  // namespace

// Decoding on the workers never takes a CPU from the main thread: the pool's threads run
// nicer than the thread that made them, which keeps its own priority.
TEST(WorkerPool, ThreadsRunAtALowerPriorityThanTheirMaker) {
    const int mine = ownNice();
    eng::WorkerPool pool(1);
    std::atomic<int> seen{-100};
    pool.submit([&] { seen = ownNice(); });
    while (seen == -100) std::this_thread::yield();
    EXPECT_EQ(seen, std::min(19, mine + eng::WorkerPool::kNicer));
    EXPECT_EQ(ownNice(), mine);
}
#endif
