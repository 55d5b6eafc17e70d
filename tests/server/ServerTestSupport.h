// Helpers shared by the server tests: a temporary folder, file writing, a raw-socket HTTP
// exchange (for requests no well-behaved client would send) and an in-process server on a
// free loopback port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include "tests/support/ScratchDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/base/Log.h"
#include "server/DevServer.h"

namespace devserver::test {

namespace fs = std::filesystem;

class TempDir : public testsupport::ScratchDir {
  public:
    TempDir() : ScratchDir("busride-server-test") {}
};

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sends bytes as they are and returns everything the server answers until it closes
// (or a 5 s receive time-out passes). endInput closes the sending side after the request,
// so the server sees the end of input at once instead of waiting for more; the server then
// may close without answering.
inline std::string rawExchange(int port, const std::string& request, bool endInput = false) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        if (endInput) shutdown(fd, SHUT_WR);
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    }
    close(fd);
    return answer;
}

// The HTTP library logs a request after its answer is sent, so a client may see the answer
// before the line exists.
inline bool waitForLogLine(const eng::LogCapture& log, const std::string& line) {
    for (int i = 0; i < 200; ++i) {
        if (log.contains(line)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

inline std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A server on a free loopback port with its own pictures, certificate folder and database.
class RunningServer {
  public:
    explicit RunningServer(const std::string& configJson, ServerOptions options = {}) {
        signal(SIGPIPE, SIG_IGN);  // a client hanging up must not end the test process
        options.port = 0;
        if (options.picturesDir == ServerOptions{}.picturesDir) {
            options.picturesDir = (dir_.path() / "pictures").string();
        }
        if (options.sslDir.empty()) options.sslDir = (dir_.path() / "ssl").string();
        fs::create_directories(options.picturesDir);
        options_ = options;
        server_ =
            std::make_unique<DevServer>(ServerConfig::parse(configJson, "test config"), options);
        server_->start();
    }

    int port() const { return server_->port(); }
    std::string baseUrl() const { return server_->baseUrl(); }
    const ServerOptions& options() const { return options_; }
    fs::path pictures() const { return options_.picturesDir; }
    fs::path sslDir() const { return options_.sslDir; }
    const fs::path& scratch() const { return dir_.path(); }
    DevServer& server() { return *server_; }

    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port());
        c->set_connection_timeout(5);
        c->set_read_timeout(5);
        c->set_tcp_nodelay(true);
        return c;
    }
    httplib::Result post(const std::string& path, const std::string& body) const {
        return client()->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    }
    httplib::Result get(const std::string& path) const { return client()->Get(path.c_str()); }

  private:
    TempDir dir_;
    ServerOptions options_;
    std::unique_ptr<DevServer> server_;
};

inline std::string demoConfigJson() {
    return readFile(BUSRIDE_SOURCE_DIR "/server/demo/config.json");
}

}  // namespace devserver::test
