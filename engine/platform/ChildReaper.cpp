#include "engine/platform/ChildReaper.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace eng {

ChildReaper::~ChildReaper() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ChildReaper::watch(pid_t pid) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(pid);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

std::size_t ChildReaper::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void ChildReaper::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Polled rather than waited for: a blocking wait could not be cut short at shutdown,
        // and an opener may turn into a browser that runs for hours.
        std::erase_if(pending_, [](pid_t pid) {
            int status = 0;
            pid_t done;
            while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
            }
            return done != 0;  // reaped, or not ours to wait for any more
        });
        if (pending_.empty())
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
    }
}

}  // namespace eng
