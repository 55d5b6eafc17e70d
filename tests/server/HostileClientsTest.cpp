// Clients built to exhaust the development server, on real loopback sockets: bodies that
// do not state their size or state too much, endless headers, idle and trickling
// connections on every worker, more connections than it can queue. Each is refused or
// shed; nothing of it is stored, and a well-behaved client is still answered meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <rapidjson/document.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "RawClient.h"
#include "ServerTestSupport.h"

namespace devserver {
namespace {

using test::RunningServer;

using test::RawClient;

const std::string kReport = "/rpc/mobile/advertise/show";

std::string postHead(const std::string& headers) {
    return "POST " + kReport +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n" + headers + "\r\n";
}

std::size_t storedReports(const RunningServer& server) {
    const auto res = server.get("/dev/reports");
    if (!res || res->status != 200) return SIZE_MAX;
    rapidjson::Document doc;
    doc.Parse(res->body.c_str(), res->body.size());
    return doc.IsObject() && doc["reports"].IsArray() ? doc["reports"].Size() : SIZE_MAX;
}

// Clients that hold on to workers in the background until the test is done.
class Holders {
  public:
    ~Holders() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    void run(std::size_t count, std::function<void(const std::atomic<bool>&)> body) {
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this, body] { body(stop_); });
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

constexpr std::size_t kWorkers = 4;

// A keep-alive client asking again and again, reconnecting when it is let go.
void keepAliveRepeater(int port, const std::atomic<bool>& stop) {
    while (!stop) {
        RawClient client(port);
        while (!stop && client.send("GET /pages/held HTTP/1.1\r\nHost: x\r\n\r\n") &&
               !client.closedByServer(2000)) {
            client.receiveSome();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
}

// A client sending its request one byte at a time, never getting to its end.
void trickler(int port, const std::atomic<bool>& stop) {
    while (!stop) {
        RawClient client(port);
        const std::string head = "GET /pages/slow HTTP/1.1\r\nX-Slow: " + std::string(1000, 'a');
        for (std::size_t i = 0; !stop && i < head.size() && client.send(head.substr(i, 1)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(HostileClients, AreRefusedOrShedAndNeverStoredWhileOthersAreAnswered) {
    ServerOptions options;
    options.maxBodyBytes = 64 * 1024;
    options.workers = kWorkers;
    RunningServer server("{}", options);
    const int port = server.port();
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'c') + "\r\n";

    struct Case {
        const char* what;
        // Runs the attack; returns what the attacker received.
        std::function<std::string()> attack;
        const char* status;  // the answer's status line, or "" for none
    };
    auto holders = std::make_unique<Holders>();
    const std::vector<Case> cases = {
        {"a chunked body far over --max-body",
         [&] {
             RawClient client(port);
             client.send(postHead("Transfer-Encoding: chunked\r\n"));
             // 64 MiB offered; the server stops taking it after its answer.
             EXPECT_LT(client.sendRepeated(chunk, 4096), 4096u);
             return client.receiveAll();
         },
         "HTTP/1.1 411"},
        {"a body that does not state its size",
         [&] {
             RawClient client(port);
             client.send(postHead("") + "a=1&b=2");
             return client.receiveAll();
         },
         "HTTP/1.1 411"},
        {"a Content-Length far over --max-body",
         [&] {
             RawClient client(port);
             client.send(postHead("Content-Length: 314572800\r\n"));
             EXPECT_LT(client.sendRepeated(chunk, 4096), 4096u);
             return client.receiveAll();
         },
         "HTTP/1.1 413"},
        {"endless headers",
         [&] {
             RawClient client(port);
             client.send("GET /pages/x HTTP/1.1\r\nHost: x\r\n");
             const std::string line = "X-Filler: " + std::string(100, 'f') + "\r\n";
             EXPECT_LT(client.sendRepeated(line, 1000000), 1000000u);
             return client.receiveAll();
         },
         ""},
        {"idle keep-alive clients on every worker, asking again now and then",
         [&] {
             holders->run(kWorkers, [port](const auto& stop) { keepAliveRepeater(port, stop); });
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             return std::string();
         },
         ""},
        {"clients trickling a request byte by byte on every worker",
         [&] {
             holders->run(kWorkers, [port](const auto& stop) { trickler(port, stop); });
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             return std::string();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = c.attack();
        EXPECT_EQ(answer.substr(0, std::string(c.status).size()), c.status) << answer.substr(0, 80);
        // A game's request meanwhile: answered long before any of the server's time-outs
        // (5 s idle, 10 s a request) would have let the holders go.
        auto client = server.client();
        client->set_read_timeout(4);
        client->set_connection_timeout(4);
        const auto res =
            client->Post(kReport.c_str(), "n=fresh", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << "the well-behaved client was not answered";
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(storedReports(server), cases.size()) << "only the well-behaved reports";
    holders.reset();

    // More connections than the workers and their queue hold: the rest are turned away.
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (std::size_t i = 0; i < kWorkers + 256; ++i)
        crowd.push_back(std::make_unique<RawClient>(port));
    RawClient late(port);
    ASSERT_TRUE(late.connected());
    EXPECT_EQ(late.receiveAll().substr(0, 12), "HTTP/1.1 503");
}

}  // namespace
}  // namespace devserver
