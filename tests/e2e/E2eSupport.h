// What the end-to-end tests share: a temporary folder, the development server started as
// its own process on a free loopback port, the game run headless in fast autoplay against
// it, the moments the game logged, and the reports the server recorded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/ScratchDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <rapidjson/document.h>

#include "engine/media/Files.h"
#include "engine/store/SettingsStore.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class TempDir : public testsupport::ScratchDir {
  public:
    TempDir() : ScratchDir("busride-e2e") {}
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A child process with stdout and stderr in files; killed (SIGTERM) when dropped.
class Process {
  public:
    Process(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &files, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Process() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // Sends the signal (SIGKILL: as a phone ends an app) and reaps the process.
    void kill(int signal) {
        if (pid_ <= 0 || exited_) return;
        ::kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
    }
    // The exit code, or nothing when it is still running after `limit` (it is then killed).
    std::optional<int> wait(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// One report the server recorded: its endpoint and decoded fields in order.
struct Report {
    std::string endpoint;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string field(const std::string& key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return v;
        return "";
    }
};

// The development server with the demo content (or a variant of it) on a free port.
class DevServer {
  public:
    // `edit` may change the demo configuration's text before the server reads it.
    explicit DevServer(const fs::path& dir,
                       const std::function<std::string(std::string)>& edit = nullptr)
        : dir_(dir) {
        std::string config = readFile(fs::path(BUSRIDE_SOURCE_DIR) / "server/demo/config.json");
        if (edit) config = edit(config);
        writeFile(dir / "config.json", config);
        start({BUSRIDE_SERVER, "--port", "0", "--config", (dir / "config.json").string(), "--db",
               (dir / "reports.db").string(), "--pictures", BUSRIDE_SOURCE_DIR "/assets/server"});
    }
    // Another server program, or the same with other arguments (argv[0] is the program).
    DevServer(const fs::path& dir, const std::vector<std::string>& argv) : dir_(dir) {
        start(argv);
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<Report> reports() const {
        httplib::Client client("127.0.0.1", port_);
        auto answer = client.Get("/dev/reports");
        std::vector<Report> out;
        if (!answer || answer->status != 200) return out;
        rapidjson::Document doc;
        doc.Parse(answer->body.c_str());
        if (!doc.IsObject() || !doc.HasMember("reports")) return out;
        for (const auto& r : doc["reports"].GetArray()) {
            Report report{r["endpoint"].GetString(), {}};
            for (const auto& f : r["fields"].GetArray())
                report.fields.emplace_back(f["key"].GetString(), f["value"].GetString());
            out.push_back(std::move(report));
        }
        return out;
    }

  private:
    void start(const std::vector<std::string>& argv) {
        const fs::path& dir = dir_;
        process_.emplace(argv, dir / "server.out", dir / "server.err");
        // The port from the "listening on http://127.0.0.1:<port>" line.
        const std::string marker = "listening on http://127.0.0.1:";
        const auto end = Clock::now() + std::chrono::seconds(15);
        while (port_ == 0 && Clock::now() < end) {
            const std::string out = readFile(dir / "server.out");
            const auto at = out.find(marker);
            if (at != std::string::npos && out.find('\n', at) != std::string::npos)
                port_ = std::atoi(out.c_str() + at + marker.size());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path dir_;
    std::optional<Process> process_;
    int port_ = 0;
};

// One run of the game and what it wrote.
struct GameRun {
    std::optional<int> exitCode;
    std::vector<std::string> log;

    // The "autoplay: ..." moments whose text starts with one of the prefixes, in order.
    std::vector<std::string> moments(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const auto& line : log) {
            if (line.rfind("autoplay: ", 0) != 0) continue;
            const std::string what = line.substr(10);
            for (const auto& p : prefixes)
                if (what.rfind(p, 0) == 0) {
                    out.push_back(what);
                    break;
                }
        }
        return out;
    }
    // The scene changes and popups: the sequence a person would have seen.
    std::vector<std::string> screens() const { return moments({"scene ", "popup "}); }
    // Lines the engine writes for an asset it could not load.
    std::vector<std::string> assetProblems() const {
        static const char* const kProblems[] = {": missing ", "cannot decode image",
                                                "cannot read atlas", "cannot open font",
                                                "cannot play '"};
        std::vector<std::string> out;
        for (const auto& line : log)
            for (const char* problem : kProblems)
                if (line.find(problem) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
        return out;
    }
    bool hasLine(const std::string& part) const {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::size_t count(const std::string& what) const { return moments({what}).size(); }
};

// A setting written into the data folder's store before the game starts, as the game
// itself keeps it.
inline void storeSetting(const fs::path& dataDir, const std::string& key, bool value) {
    eng::Files::shared().setWritablePath(dataDir.string());
    eng::SettingsStore::shared().setBoolForKey(key, value);
    eng::SettingsStore::resetShared();
    eng::Files::resetShared();
}

// busride --headless --fast --autoplay at the game's own size (no frame is drawn: nothing
// is saved).
inline std::vector<std::string> gameArguments(const fs::path& dataDir, const std::string& server,
                                              const std::vector<std::string>& extra) {
    std::vector<std::string> argv{BUSRIDE_GAME, "--headless",     "--fast",   "--autoplay",
                                  "--data-dir", dataDir.string(), "--server", server};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

inline GameRun playGame(const fs::path& dataDir, const std::string& server,
                        const std::vector<std::string>& extra,
                        std::chrono::seconds limit = std::chrono::seconds(200)) {
    const std::vector<std::string> argv = gameArguments(dataDir, server, extra);
    static int runs = 0;
    const fs::path log = dataDir.parent_path() / ("game-" + std::to_string(++runs) + ".log");
    GameRun run;
    {
        Process game(argv, dataDir.parent_path() / "game.out", log);
        if (game.started()) run.exitCode = game.wait(limit);
    }
    run.log = linesOf(readFile(log));
    return run;
}

inline std::vector<std::string> endpoints(const std::vector<Report>& reports) {
    std::vector<std::string> out;
    for (const auto& r : reports) out.push_back(r.endpoint);
    return out;
}

}  // namespace e2e
