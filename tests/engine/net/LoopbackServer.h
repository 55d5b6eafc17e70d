// The network tests' HTTP server on loopback with a few fixed routes, plus
// the helpers that drain the main-thread queue until something has happened.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/time/MainThreadQueue.h"
#include "tests/support/LoopbackHttp.h"

namespace eng::test {

class LoopbackServer {
  public:
    static constexpr std::size_t kFileSize = 300 * 1024;

    LoopbackServer() {
        http_.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        http_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        http_.server().Get("/nul", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("a\0b\0\0c", 6), "application/octet-stream");
        });
        http_.server().Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok");
        });
        http_.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // No length announced: the cap has to be enforced while the body streams in.
        http_.server().Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string piece(1024, 'y');
                for (int i = 0; i < 4; ++i) sink.write(piece.data(), piece.size());
                sink.done();
                return true;
            });
        });
        http_.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Header", req.get_header_value("X-Test"));
            res.set_content(req.body, "application/octet-stream");
        });
        // Answers only when released (or after a long while): slow servers, in-flight requests.
        http_.server().Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            ++held_;
            waitForRelease();
            res.set_content("late", "text/plain");
        });
        http_.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fileContent(), "application/octet-stream");
        });
        // Sends half of the file, then holds the connection open until released.
        http_.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             const std::string half =
                                                 fileContent().substr(0, kFileSize / 2);
                                             sink.write(half.data(), half.size());
                                             return true;
                                         }
                                         ++held_;
                                         waitForRelease();
                                         return false;
                                     });
        });
        http_.start();
    }

    ~LoopbackServer() {
        release();
        http_.stop();
    }

    std::string url(const std::string& path) const { return http_.url(path); }
    // Requests parked in /hold or /stall so far.
    int heldCount() const { return held_.load(); }
    void release() { released_ = true; }

    static std::string fileContent() {
        std::string s(kFileSize, '\0');
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 31 + 7) % 251);
        return s;
    }

  private:
    void waitForRelease() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released_ && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    testsupport::LoopbackHttp http_;
    std::atomic<int> held_{0};
    std::atomic<bool> released_{false};
};

// A loopback port with nothing listening on it (bound once by the system, then closed).
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Drains the main-thread queue (as the scene manager does each frame) until done() or
// the time limit; returns done().
template <class Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MainThreadQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drains for a fixed while: for checks that something does NOT happen.
inline void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

}  // namespace eng::test
