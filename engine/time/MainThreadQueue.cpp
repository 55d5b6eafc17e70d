/*
 * Passes closures from any thread to the draining one, holding the mutex only while they move, so
 * tasks run unlocked and can post again.
 */
#include "engine/time/MainThreadQueue.h"

namespace eng {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue* q = new MainThreadQueue();  // outlives workers finishing at exit
    return *q;
}

void MainThreadQueue::post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& t : batch) t();
    return batch.size();
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::clear() {
    // Declared before the lock, so destroyed after it: the dropped tasks' destructors run with the
    // mutex free.
    std::vector<Task> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(tasks_);
}

}  // namespace eng
