// Collects the exit status of child processes started to run on their own (the desktop
// bridge's URL opener), so none is left a zombie, without blocking the caller. One
// thread, started with the first child and joined by the destructor; children still
// running then are left to run (the system reaps them once this process has gone).
// Depends on POSIX (waitpid) and the standard thread library. Any thread.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class ChildReaper {
  public:
    ChildReaper() = default;
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // A child of this process that nobody else waits for.
    void watch(pid_t pid);
    // Children watched and not reaped yet.
    std::size_t pendingCount() const;

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<pid_t> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng
