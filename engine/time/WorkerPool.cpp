/*
 * Runs queued tasks on background threads that share one mutex-guarded deque with callers of
 * runOne(). submit() appends a task and wakes one worker; work() takes from the front until
 * stopThreads() raises the stop flag, then runs the exit hooks. Changing the thread count is a
 * full stop and restart, during which the queue keeps its waiting tasks.
 */
#include "engine/time/WorkerPool.h"

#include <algorithm>
#include <cerrno>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__linux__)
#include <sched.h>
#endif

namespace eng {

namespace {
// Plain storage that outlives the shared pool, whose threads read it as they end.
std::mutex g_hooksMutex;
constexpr int kMaxHooks = 8;
void (*g_hooks[kMaxHooks])() = {};
int g_hookCount = 0;
}  // namespace

void WorkerPool::addThreadExitHook(void (*hook)()) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    if (std::find(g_hooks, g_hooks + g_hookCount, hook) != g_hooks + g_hookCount) return;
    if (g_hookCount < kMaxHooks) g_hooks[g_hookCount++] = hook;
}

int WorkerPool::usableCpus() {
#if defined(__linux__)
    // A process pinned by taskset or a container may use fewer CPUs than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int WorkerPool::sharedThreadsFor(int cpus) {
    // 1 or 2 CPUs give one thread, 3 or more give two.
    return std::clamp(cpus - 1, 1, 2);
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(sharedThreadsFor(usableCpus()));
    return pool;
}

WorkerPool::WorkerPool(int threads) {
    setThreads(threads);
}

WorkerPool::~WorkerPool() {
    stopThreads();
}

void WorkerPool::setThreads(int threads) {
    stopThreads();
#if defined(BUSRIDE_NO_THREADS) || (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__))
    threads = 0;  // a build without threads: tasks run through runOne() (decoders do so inline)
#endif
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

// Must not run on one of the pool's own threads, since a thread cannot join itself.
void WorkerPool::stopThreads() {
    {
        // Set under the lock, so a worker between testing the flag and going to sleep cannot miss
        // the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

void WorkerPool::submit(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool WorkerPool::runOne() {
    Task task;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    // Called with the mutex released, so the task may itself submit().
    task();
    return true;
}

void WorkerPool::lowerThisThreadsPriority() {
#if defined(__linux__)
    // The nice value is the thread's own on Linux: the main thread keeps its own.
    const auto tid = id_t(syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno tells a failure apart.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0) setpriority(PRIO_PROCESS, tid, std::min(19, now + kNicer));
#endif
}

void WorkerPool::work() {
    lowerThisThreadsPriority();
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Stopping wins over waiting tasks, which stay queued.
            if (stopping_) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    // Hooks run from a copy, outside the lock, so one may call addThreadExitHook() without
    // deadlock.
    void (*hooks[kMaxHooks])() = {};
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        count = g_hookCount;
        std::copy(g_hooks, g_hooks + count, hooks);
    }
    for (int i = 0; i < count; ++i) hooks[i]();
}

}  // namespace eng
