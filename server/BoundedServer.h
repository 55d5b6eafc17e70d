// The HTTP library's server with connection handling that outside clients cannot exhaust:
// a fixed pool of workers, a connection waiting between requests gives its worker up as
// soon as another connection waits for one, every request must arrive whole within a
// deadline (a slow one is dropped early while others wait), the request line and headers
// and the body each read within their own byte cap, requests refused by RequestRules
// answered before any body is read (400, or 411 for a body without its size) on a
// connection then closed, one byte range at most served of an answer (RequestRules), and
// connections beyond what the pool can queue are turned away with 503.
// Depends on cpp-httplib. Routes are set up as on httplib::Server before listening.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace devserver {

class BoundedServer : public httplib::Server {
  public:
    struct Limits {
        std::size_t workers = 64;
        // Connections waiting for a worker; more are answered 503 and closed.
        std::size_t queued = 256;
        // From a request's first byte to its last.
        std::chrono::milliseconds requestTime{std::chrono::seconds(10)};
        // A request (or answer) still in transfer after this long is dropped while another
        // connection waits for a worker.
        std::chrono::milliseconds slowGrace{std::chrono::seconds(1)};
        // Bytes of one request besides its body (request line and headers).
        std::size_t headerBytes = 64 * 1024;
        // The body cap (also given to the library as its payload limit).
        std::size_t bodyBytes = 1 << 20;
    };

    explicit BoundedServer(Limits limits);
    ~BoundedServer() override;

    const Limits& limits() const { return limits_; }
    // After binding: lets the kernel hold as many pending connections as it allows, so a
    // burst reaches the queue (and its 503) instead of stalling in the handshake.
    void widenBacklog();
    // Connections waiting for a worker right now.
    std::size_t waiting() const { return waiting_.load(); }
    bool stopping() const;

  private:
    class Pool;
    class Connection;
    friend class Pool;
    friend class Connection;

    bool process_and_close_socket(socket_t sock) override;

    // The connection this worker thread serves (its pre-routing refusals close it).
    static thread_local Connection* current_;

    Limits limits_;
    std::atomic<std::size_t> waiting_{0};
};

}  // namespace devserver
