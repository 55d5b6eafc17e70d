#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/time/WorkerPool.h"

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
