// A few background threads that run posted tasks in order of posting, for work that must
// not hold up a frame (decoding pictures). Results go back through the main-thread queue;
// tasks never touch game-visible state. A pool of no threads (the single-threaded build:
// BUSRIDE_NO_THREADS defined, or a browser build without pthreads; or setThreads(0)) runs
// nothing by itself: its tasks wait for runOne() on the caller's thread, and the decoders
// that use the pool decode inline instead. submit() and runOne() from any thread.
// Pool threads run at a lower priority than the thread that made them (where the system
// has per-thread priorities), so that decoding never takes a CPU from the frames.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
  public:
    using Task = std::function<void()>;

    // The engine's shared pool, sized by sharedThreadsFor(usableCpus()) when first used.
    static WorkerPool& shared();
    // The CPUs the calling thread may run on (its affinity mask), at least 1.
    static int usableCpus();
    // Threads of the shared pool on that many CPUs: up to two beside the main thread.
    static int sharedThreadsFor(int cpus);

    explicit WorkerPool(int threads);
    ~WorkerPool();  // drops tasks not started and joins the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Stops the threads (after their current task) and starts this many; 0 runs tasks only
    // through runOne(). Always 0 in the single-threaded build.
    void setThreads(int threads);
    int threads() const { return int(threads_.size()); }

    // Run by each pool thread as it ends (a library's per-thread clean-up), whenever added.
    static void addThreadExitHook(void (*hook)());

    void submit(Task task);
    // Runs the oldest waiting task here; false when none waits.
    bool runOne();

    // How much nicer than their maker the pool's threads are (0 best, 19 most yielding):
    // enough for the main thread to come first, not so much that a worker it waits for
    // (a picture needed for the frame) starves behind other programs.
    static constexpr int kNicer = 5;

  private:
    static void lowerThisThreadsPriority();
    void work();
    void stopThreads();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace eng
