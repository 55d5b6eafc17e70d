// The busride-server program as scripts use it: its exit codes, its messages and the
// "listening on" line they wait for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "ServerTestSupport.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(BUSRIDE_BINARY_DIR) + "/server/busride-server";

// The program with its stdout and stderr on pipes.
class Program {
  public:
    // Both pipes exist before the fork, so parent and child each hold all four ends; each side
    // then closes what it must not keep.
    explicit Program(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) std::abort();
        // Built before fork: the child of a threaded process may only exec.
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        // The pointers borrow from the caller's strings, which outlive the fork; the child then
        // works on its own copy of that memory.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            execv(kProgram.c_str(), argv.data());
            // Reached only when execv failed. _exit skips the exit handlers and stream buffers
            // copied from the test process, which a plain exit would run and flush a second time.
            _exit(127);
        }
        // The parent must drop its write ends: while one stays open, reading never reports end of
        // file, even after the program has gone.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        // Lets stderrText() return with what is there instead of blocking while the program still
        // runs. Stdout stays blocking, because readLine() polls before it reads.
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~Program() {
        // A set exitCode_ means wait() has already reaped the child; its pid may then belong to
        // another process and must not be signalled.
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
            // The time-out starts anew for each byte, so it limits the silence between bytes and
            // not the time for the whole line.
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            char c;
            // Reading single bytes leaves whatever follows the newline in the pipe for the next
            // call. At end of file a last line without a newline is dropped.
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }
    // Returns all stderr text since the start, not only the new part. While the program runs this
    // may be incomplete, so call wait() first when the whole output matters.
    std::string stderrText() {
        char buffer[4096];
        for (ssize_t n; (n = read(err_, buffer, sizeof buffer)) > 0;) err_text_.append(buffer, n);
        return err_text_;
    }
    void signal(int sig) { kill(pid_, sig); }
    // Waits up to 10 s; -1 when still running, 128 + signal when killed by one.
    int wait() {
        // 1000 rounds of 10 ms make the 10 s. Once the exit code is stored, further calls return
        // it without touching the pid again.
        for (int i = 0; i < 1000 && !exitCode_; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // A program killed by SIGKILL (9) gives 137, so it can't be mistaken for a normal
                // exit with 0, 1 or 2.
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
    // Kept between calls, since the pipe hands out its bytes once and a failing check prints the
    // text again after searching it.
    std::string err_text_;
    std::optional<int> exitCode_;
};

TEST(Program, ServesUntilTerminatedOnTheAnnouncedPort) {
    test::TempDir dir;
    // Port 0 lets the system pick a free port, so parallel runs don't collide; the announced line
    // is the way to learn which one.
    Program program({"--port", "0", "--ssl-dir", (dir.path() / "ssl").string(), "--db",
                     (dir.path() / "r.db").string()});
    const auto line = program.readLine();
    ASSERT_TRUE(line) << program.stderrText();
    ASSERT_EQ(line->rfind("listening on http://127.0.0.1:", 0), 0u) << *line;
    const int port = std::stoi(line->substr(line->rfind(':') + 1));

    httplib::Client client("127.0.0.1", port);
    const auto res =
        client.Post("/rpc/mobile/other/main/init/v2", "os=android&package_name=p&language=korean",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The picture URLs must carry the port really bound, not the 0 from the command line.
    EXPECT_NE(res->body.find("\"http://127.0.0.1:" + std::to_string(port) + "/pictures/"),
              std::string::npos);

    program.signal(SIGTERM);
    // 0 shows that the program handled SIGTERM and ended by itself; death by the signal would give
    // 128 + 15 = 143.
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(program.stderrText().find("init request: os=android package_name=p language=korean"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "r.db"));
}

TEST(Program, RefusesBadConfigurationsAndCommandLinesWithExitCodeTwo) {
    test::TempDir dir;
    test::writeFile(dir.path() / "broken.json", "{\"event_info\": [}");
    test::writeFile(dir.path() / "typo.json", "{\"popup_peroid\": 1}");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--config", (dir.path() / "broken.json").string()},
         "bad configuration: " + (dir.path() / "broken.json").string() + ": invalid JSON at byte"},
        {{"--config", (dir.path() / "typo.json").string()},
         "bad configuration: " + (dir.path() / "typo.json").string() +
             ": popup_peroid: unknown key"},
        {{"--config", (dir.path() / "absent.json").string()}, "absent.json: cannot be read"},
        {{"--port", "http"}, "--port 'http': expected 0 to 65535"},
        {{"--nope"}, "unknown option '--nope' (see --help)"},
    };
    for (const Case& c : cases) {
        Program program(c.args);
        EXPECT_EQ(program.wait(), 2) << c.message;
        EXPECT_NE(program.stderrText().find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << program.stderrText();
        // The program has exited by now, so its closed stdout ends the read at once.
        EXPECT_FALSE(program.readLine(100)) << c.message;  // never announced
    }
}

TEST(Program, BusyPortEndsWithExitCodeOne) {
    // Holds its port until the test ends, so the program below finds it taken.
    const test::RunningServer other("{}");
    Program program({"--port", std::to_string(other.port())});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(
        program.stderrText().find("cannot listen on 127.0.0.1:" + std::to_string(other.port())),
        std::string::npos)
        << program.stderrText();
}

TEST(Program, HelpListsTheOptions) {
    Program program({"--help"});
    // The loop ends when the program exits and its stdout reaches end of file.
    std::string text;
    while (const auto line = program.readLine(2000)) text += *line + "\n";
    EXPECT_EQ(program.wait(), 0);
    for (const char* option : {"--port", "--bind", "--config", "--db", "--pictures", "--ssl-dir",
                               "--max-body", "--log-level", "--version"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

TEST(Program, VersionNamesTheProgramAndTheBuildsVersion) {
    Program program({"--version"});
    // Compares the optional itself, so a missing line fails the check instead of being
    // dereferenced.
    EXPECT_EQ(program.readLine(2000), std::string("busride-server ") + BUSRIDE_VERSION);
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace devserver
