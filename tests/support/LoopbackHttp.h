// A real HTTP server on 127.0.0.1 at a port the system picks, for tests that talk HTTP as
// a peer would. The owner adds its routes to server(), then start() serves them on a
// thread of their own until stop() (or destruction). An owner whose handlers use its own
// members calls stop() first in its destructor, after letting any held answer go.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackHttp {
  public:
    LoopbackHttp() = default;
    ~LoopbackHttp() { stop(); }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    httplib::Server& server() { return server_; }

    // Returns once the server accepts connections.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
