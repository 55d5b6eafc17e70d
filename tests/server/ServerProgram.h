// The busride-server program started as a child process, with its stdout and stderr on
// pipes: for tests of the program itself and of what its own process takes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace devserver::test {

inline const std::string kProgram = std::string(BUSRIDE_BINARY_DIR) + "/server/busride-server";

class Program {
  public:
    explicit Program(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) std::abort();
        // Built before fork: the child of a threaded process may only exec.
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            execv(kProgram.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~Program() {
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The next stdout line, or nothing when none comes within the time-out.
    std::optional<std::string> readLine(int timeoutMs = 10000) {
        std::string line;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            char c;
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }
    std::string stderrText() {
        char buffer[4096];
        for (ssize_t n; (n = read(err_, buffer, sizeof buffer)) > 0;) err_text_.append(buffer, n);
        return err_text_;
    }
    void signal(int sig) { kill(pid_, sig); }
    pid_t pid() const { return pid_; }
    // The port of the "listening on" line, or -1 when it does not come.
    int awaitPort() {
        const auto line = readLine();
        if (!line || line->rfind("listening on http://127.0.0.1:", 0) != 0) return -1;
        return std::stoi(line->substr(line->rfind(':') + 1));
    }
    // Waits up to 10 s; -1 when still running, 128 + signal when killed by one.
    int wait() {
        for (int i = 0; i < 1000 && !exitCode_; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                usleep(10000);
            }
        }
        return exitCode_.value_or(-1);
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string err_text_;
    std::optional<int> exitCode_;
};

}  // namespace devserver::test
