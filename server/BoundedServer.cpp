#include "server/BoundedServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/RequestRules.h"

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting worker looks at the server's state (stop, others waiting).
constexpr std::chrono::milliseconds kTick{50};

// Set on the accepting thread while it turns a connection away.
thread_local bool tlsTurningAway = false;

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

}  // namespace

// A fixed set of workers taking connections in arrival order; counts the connections that
// wait with no worker free for them.
class BoundedServer::Pool final : public httplib::TaskQueue {
  public:
    explicit Pool(BoundedServer& server) : server_(server) {
        for (std::size_t i = 0; i < server.limits_.workers; ++i)
            threads_.emplace_back([this] { run(); });
    }

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (!shutdown_ && jobs_.size() < server_.limits_.queued) {
                jobs_.push_back(std::move(fn));
                updateWaiting();
                ready_.notify_one();
                return;
            }
        }
        // Full: the connection is answered 503 and closed here, without reading it.
        tlsTurningAway = true;
        fn();
        tlsTurningAway = false;
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

  private:
    // Connections no idle worker is about to take; under the lock.
    void updateWaiting() { server_.waiting_ = jobs_.size() > idle_ ? jobs_.size() - idle_ : 0; }

    void run() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                updateWaiting();
                ready_.wait(lock, [this] { return shutdown_ || !jobs_.empty(); });
                --idle_;
                if (jobs_.empty()) return;
                fn = std::move(jobs_.front());
                jobs_.pop_front();
                updateWaiting();
            }
            fn();
        }
    }

    BoundedServer& server_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> jobs_;
    std::size_t idle_ = 0;  // workers waiting for a connection
    bool shutdown_ = false;
    std::mutex mutex_;
    std::condition_variable ready_;
};

// One client connection as the library's stream: buffered reads within the request's byte
// budget and deadline, writes that give up on a client that stops reading.
class BoundedServer::Connection final : public httplib::Stream {
  public:
    Connection(int fd, const BoundedServer& server) : fd_(fd), server_(server) {}

    // Waits for the first byte of the next request; false when the client is gone or stays
    // idle too long, when the server stops, or when another connection needs the worker
    // (at once between requests; a new connection gets the grace time for its first).
    bool awaitRequest() {
        if (pos_ < len_) return true;
        const auto start = Clock::now();
        const auto until = start + std::chrono::seconds(server_.keep_alive_timeout_sec_);
        for (Clock::duration wait{0};; wait = kTick) {
            const auto now = Clock::now();
            const int ready = pollFor(POLLIN, std::min<Clock::duration>(wait, until - now));
            if (ready != 0) return ready > 0 && fill();
            if (server_.stopping() || now >= until) return false;
            const bool graced = served_ == 0 && now - start < server_.limits_.slowGrace;
            if (server_.waiting() > 0 && !graced) return false;
        }
    }

    void beginRequest() {
        ++served_;
        started_ = Clock::now();
        deadline_ = started_ + server_.limits_.requestTime;
        budget_ = server_.limits_.headerBytes;
        range_.reset();
        headersRead_ = false;
    }

    // The request line and headers are read (within their own budget); what follows is the
    // body's. The range the request asks for is kept here and taken off the request: the
    // library would answer several ranges in one answer built in memory, and a single one
    // without checking it against the answer's size.
    void headersRead(httplib::Request& req) {
        headersRead_ = true;
        budget_ = server_.limits_.bodyBytes;
        if (req.ranges.size() == 1) range_ = req.ranges.front();
        req.ranges.clear();
    }
    const std::optional<httplib::Range>& range() const { return range_; }

    void closeAfterThisRequest() { closing_ = true; }
    // The client went over its budget or time, or hung up, or sent a request the library
    // refused before reading all of its headers: its stream is out of step.
    bool mustClose() const { return closing_ || broken_ || !headersRead_; }

    bool is_readable() const override { return pos_ < len_ || waitFor(POLLIN); }
    bool is_writable() const override { return waitFor(POLLOUT); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (budget_ == 0) return fail();
        if (pos_ == len_ && (!waitFor(POLLIN) || !fill())) return fail();
        const std::size_t n = std::min({size, len_ - pos_, budget_});
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        budget_ -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        std::size_t sent = 0;
        while (sent < size) {
            if (!waitFor(POLLOUT)) return fail();
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return fail();
            sent += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(fd_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(fd_, false, ip, port);
    }
    socket_t socket() const override { return fd_; }

  private:
    ssize_t fail() const {
        broken_ = true;
        return -1;
    }

    int pollFor(short events, Clock::duration wait) const {
        pollfd p{fd_, events, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(ms, 0)));
        if (rc < 0) return errno == EINTR ? 0 : -1;
        return rc;
    }

    // Within the library's per-read (or per-write) time-out, and a read within the
    // request's deadline; a transfer past its grace time gives way while other
    // connections wait.
    bool waitFor(short events) const {
        const bool reading = events == POLLIN;
        const auto timeout =
            std::chrono::seconds(reading ? server_.read_timeout_sec_ : server_.write_timeout_sec_);
        const auto until =
            reading ? std::min(deadline_, Clock::now() + timeout) : Clock::now() + timeout;
        for (;;) {
            const auto now = Clock::now();
            if (server_.stopping() || now >= until) return false;
            if (server_.waiting() > 0 && now - started_ > server_.limits_.slowGrace) return false;
            const int ready = pollFor(events, std::min<Clock::duration>(kTick, until - now));
            if (ready != 0) return ready > 0;
        }
    }

    bool fill() {
        const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        if (n <= 0) return false;
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return true;
    }

    const int fd_;
    const BoundedServer& server_;
    char buffer_[4096];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t budget_ = 0;
    std::size_t served_ = 0;
    Clock::time_point started_ = Clock::now();
    Clock::time_point deadline_ = Clock::now();
    std::optional<httplib::Range> range_;
    bool headersRead_ = false;
    bool closing_ = false;
    mutable bool broken_ = false;
};

thread_local BoundedServer::Connection* BoundedServer::current_ = nullptr;

namespace {

// Ends the connection; after a refusal, first reads a little of what the client still
// sends, so that the answer is not lost to a reset.
void closeGently(int fd, bool drain) {
    ::shutdown(fd, SHUT_WR);
    if (!drain) {
        ::close(fd);
        return;
    }
    char sink[4096];
    std::size_t drained = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (drained < 64 * 1024 && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

BoundedServer::BoundedServer(Limits limits) : limits_(limits) {
    set_payload_max_length(limits_.bodyBytes);
    new_task_queue = [this] { return new Pool(*this); };
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const auto refusal = RequestRules::refusalOf(req);
        if (!refusal) return HandlerResponse::Unhandled;
        res.status = refusal->status;
        res.set_header("Connection", "close");
        res.set_content("{\"error\":\"" + refusal->reason + "\"}", "application/json");
        // The body's end is not known: nothing after these headers can be read as a request.
        if (current_) current_->closeAfterThisRequest();
        return HandlerResponse::Handled;
    });
    set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        if (current_ && current_->range()) RequestRules::applyRange(*current_->range(), res);
    });
}

BoundedServer::~BoundedServer() = default;

void BoundedServer::widenBacklog() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool BoundedServer::stopping() const {
    return svr_sock_ == INVALID_SOCKET;
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    if (tlsTurningAway) {
        static const char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(sock);
        return false;
    }
    Connection connection(sock, *this);
    current_ = &connection;
    bool ok = true;
    for (std::size_t left = keep_alive_max_count_; left > 0 && connection.awaitRequest(); --left) {
        connection.beginRequest();
        bool closed = false;
        ok = process_request(connection, left == 1, closed,
                             [&connection](httplib::Request& req) { connection.headersRead(req); });
        if (!ok || closed || connection.mustClose()) break;
    }
    current_ = nullptr;
    closeGently(sock, connection.mustClose() && !stopping());
    return ok;
}

}  // namespace devserver
