/*
 * Checks that tasks posted to the queue, from one thread or from several, wait until drain() runs
 * them in posting order and returns how many ran.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/time/MainThreadQueue.h"

TEST(MainThreadQueue, RunsTasksInPostingOrderOnDrain) {
    eng::MainThreadQueue q;
    std::vector<int> order;
    q.post([&] { order.push_back(1); });
    q.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainThreadQueue, TaskPostedWhileDrainingWaitsForNextDrain) {
    eng::MainThreadQueue q;
    int runs = 0;
    // The lambda posts this same variable again through a reference, so the variable must stay
    // alive while drain() runs.
    std::function<void()> again = [&] {
        ++runs;
        q.post(again);
    };
    q.post(again);
    q.drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.pendingCount(), 1u);
    q.clear();
    EXPECT_EQ(q.drain(), 0u);
}

TEST(MainThreadQueue, AcceptsPostsFromManyThreads) {
    eng::MainThreadQueue q;
    int sum = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 250; ++i) q.post([&] { ++sum; });
        });
    // The joins come first so that all 8 * 250 = 2000 posts are in before the single drain().
    for (auto& t : ts) t.join();
    q.drain();
    EXPECT_EQ(sum, 2000);
}
