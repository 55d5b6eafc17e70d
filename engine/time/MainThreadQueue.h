// The main-thread queue: the one thread-safe way for worker threads (HTTP, zip worker,
// audio, host activity) to reach game-visible state. Any thread may post; the scene
// manager drains it once per frame on the main thread, in posting order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
  public:
    using Task = std::function<void()>;

    // The process-wide queue used by the engine's workers.
    static MainThreadQueue& shared();

    void post(Task task);
    // Runs every task posted before this call; tasks posted while draining wait for the
    // next drain, so a task that re-posts itself cannot stall a frame. Main thread only.
    std::size_t drain();
    std::size_t pendingCount() const;
    // Drops pending tasks without running them (test isolation, shutdown).
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace eng
