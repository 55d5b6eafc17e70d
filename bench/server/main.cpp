// Development-server throughput: C clients, each on one keep-alive connection, send the game's
// init request or a show report back to back against an in-process server on loopback.
// Prints one line per case: server <init|report> db=<memory|file> clients=<c> requests=<n>
// req_per_s=<x> p50_us=<x> p99_us=<x> failed=<n> (latencies are whole round trips).
// Usage: bench/run server [requests_per_client (default 2000)]
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "server/DevServer.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measures the request rate and round-trip times of an in-process server. The entry point reads
// the config text and passes it with a request case to the run function, which starts a new
// server, lets client threads post the case's body to its path, joins them, stops the server and
// prints one line. Client threads share only the result vectors, which are merged after the join.
struct Case {
    const char* name;
    const char* path;
    const char* body;
};

const Case kCases[] = {
    {"init", "/rpc/mobile/other/main/init/v2",
     "os=android&package_name=com.example.busride&language=korean"},
    {"report", "/rpc/mobile/advertise/show",
     "banner=0&country=korean&home=0&list=0&os=android&package=com.example.busride&popup=1&"
     "popup_package=com.example.puzzle&language=korean"},
};

void run(const Case& c, const std::string& config, bool fileDb, int clients, int perClient,
         const fs::path& scratch) {
    devserver::ServerOptions options;
    // Port 0 lets the system pick a free port; the clients use the number that start() returns.
    options.port = 0;
    options.sslDir = (scratch / "ssl").string();
    options.picturesDir = scratch.string();
    const fs::path db = scratch / "bench.db";
    // Each file-backed case starts without the rows of an earlier one. Removing a file that does
    // not exist is not an error here.
    fs::remove(db);
    options.dbPath = fileDb ? db.string() : ":memory:";
    devserver::DevServer server(devserver::ServerConfig::parse(config, "demo config"), options);
    const int port = server.start();

    // Both vectors get their full size before any thread starts, and thread t writes only to
    // element t, so no lock is needed.
    std::vector<std::vector<double>> latencies(clients);
    std::vector<int> failures(clients, 0);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        // The index is captured by value because the loop changes t while earlier threads are
        // still running.
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            latencies[t].reserve(perClient);
            for (int i = 0; i < perClient; ++i) {
                const auto begin = Clock::now();
                const auto res = client.Post(c.path, c.body, "application/x-www-form-urlencoded");
                const auto end = Clock::now();
                // A failed request still adds its latency below, so the request count, rate and
                // percentiles include failures.
                if (!res || res->status != 200) ++failures[t];
                latencies[t].push_back(
                    std::chrono::duration<double, std::micro>(end - begin).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Stopping comes after the joins and the clock reading, so shutdown cuts off no request and is
    // not timed.
    server.stop();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    int failed = 0;
    for (int f : failures) failed += f;
    // Takes the sample at the truncated rank: with 2000 samples, 0.99 * 1999 = 1979.01 gives index
    // 1979. It needs a non-empty list, which holds as callers pass at least one client and one
    // request.
    const auto at = [&all](double q) {
        return all[static_cast<std::size_t>(q * (all.size() - 1))];
    };
    std::printf(
        "server %s db=%s clients=%d requests=%zu req_per_s=%.0f p50_us=%.0f p99_us=%.0f "
        "failed=%d\n",
        c.name, fileDb ? "file" : "memory", clients, all.size(), all.size() / seconds, at(0.5),
        at(0.99), failed);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number parses as 0 and is raised to 1.
    const int perClient = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    eng::Log::setEchoToStderr(false);  // one log line per request would dominate the timing
    const std::string configPath = devserver::ServerOptions::defaultConfigPath();
    std::FILE* file = std::fopen(configPath.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", configPath.c_str());
        return 1;
    }
    std::string config;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        config.append(buffer, n);
    std::fclose(file);

    const testsupport::ScratchDir dir("busride-server-bench");
    const fs::path& scratch = dir.path();
    for (const Case& c : kCases) {
        // The count is per client, so by default 8 clients send 16000 requests.
        for (const int clients : {1, 8}) run(c, config, false, clients, perClient, scratch);
    }
    // A file database commits each report to disk: the cost a --db run pays.
    run(kCases[1], config, true, 1, std::max(1, perClient / 10), scratch);
    return 0;
}
