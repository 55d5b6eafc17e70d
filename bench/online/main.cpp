// bench/online: what hostile init answers cost the game's main thread, against a real
// answer measured in the same run. Each case runs in a child process of its own, so its
// peak memory (VmHWM, reset before the work; the answer's body is resident) is its own:
//   answer <case>  onHttpInitResultData on the answer (parse, state, first queue step):
//                  median ms of 5 runs, and peak memory, each as a ratio to "real"
//   queue <n>      the picture queue emptied of n URLs whose picture is on disk: median ms,
//                  and the ratio to the 1,000-URL queue (linear work gives n / 1,000)
// Requests go nowhere (the answer handler's transport is replaced); no network.
//   bench_online
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CommonRPC.h"
#include "Util.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/net/HttpResponse.h"
#include "engine/store/SettingsStore.h"
#include "tests/support/ScratchDir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string events(std::size_t n) {
    std::string answer = R"({"popup_period":1,"time":1,"status_info":{"active":1},"event_info":[)";
    for (std::size_t i = 0; i < n; ++i) {
        answer += (i ? "," : "");
        answer += R"({"tbl_key":"k)" + std::to_string(i) +
                  R"(","event_name":"e","interval":3600000,"event_link":"http://h/p",)"
                  R"("img_url":"http://h/e.png","btn_text":"go","fix_date":1})";
    }
    return answer + "]}";
}

// A real answer: the demo's shape (two events, one popup, both header pictures).
std::string realAnswer() {
    std::string answer = events(2);
    answer.pop_back();
    return answer +
           R"(,"youtube_info":{"link":"http://h/c","img":"http://h/y.png"},)"
           R"("more_info":{"view_order":1,"package":"p","icon":"http://h/m.png"},)"
           R"("popup_list":[{"view_order":1,"package":"p","img_url":"http://h/","img":"q.png",)"
           R"("img_text":"t","fix_date":1}]})";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

struct Measured {
    double ms = 0;
    long peakKb = 0;
};

// Runs `work` 5 times in a fresh child process; median time and the child's peak memory.
Measured inChild(const std::function<void()>& prepare, const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            prepare();
            // The peak from here on: what is resident plus what the work adds.
            std::ofstream("/proc/self/clear_refs") << "5";
            const auto start = Clock::now();
            work();
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const Measured m{median(times), peakKb()};
        (void)!::write(fds[1], &m, sizeof m);
        ::_exit(0);
    }
    ::close(fds[1]);
    Measured m;
    (void)!::read(fds[0], &m, sizeof m);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return m;
}

}  // namespace

int main() {
    testsupport::ScratchDir dir("busride-bench-online");
    eng::Files::shared().setWritablePath(dir.path().string());
    eng::SettingsStore::resetShared();
    eng::Log::setEchoToStderr(false);
    CommonRPC::setTransport([](eng::RefPtr<eng::HttpRequest>) {});
    std::ofstream(dir.path() / "e.png") << "on disk";

    // The body is made in the child, as the HTTP client would hold it, so it counts in the
    // peak like everything the handler makes of it.
    const auto answerCase = [](const std::function<std::string()>& make) {
        eng::RefPtr<eng::HttpResponse> response;
        return inChild(
            [&] {
                Util::resetInstance();
                CommonRPC::getInstance()->downloadList.clear();
                if (!response) {
                    const std::string body = make();
                    response = eng::make<eng::HttpResponse>(
                        eng::make<eng::HttpRequest>(), 200,
                        std::vector<char>(body.begin(), body.end()), true, "");
                }
            },
            [&] { CommonRPC::getInstance()->onHttpInitResultData(nullptr, response.get()); });
    };
    const struct {
        const char* name;
        std::function<std::string()> make;
    } answers[] = {
        {"real", realAnswer},
        {"events-1800", [] { return events(1800); }},
        {"events-200000", [] { return events(200000); }},
        {"brackets-24MiB", [] { return std::string(24u << 20, '['); }},
        {"brackets-32MiB", [] { return std::string((32u << 20) - 1024, '['); }},
    };
    Measured yardstick;
    for (const auto& a : answers) {
        const Measured m = answerCase(a.make);
        if (yardstick.ms == 0) yardstick = m;
        std::printf("answer %-34s %8.3f ms (x%.1f)  peak %6ld KiB (x%.2f)\n", a.name, m.ms,
                    m.ms / yardstick.ms, m.peakKb, double(m.peakKb) / double(yardstick.peakKb));
    }

    double base = 0;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}, std::size_t{100000}}) {
        const Measured m =
            inChild([n] { CommonRPC::getInstance()->downloadList.assign(n, "http://h/e.png"); },
                    [] { CommonRPC::getInstance()->requestImageDownload(); });
        if (n == 1000) base = m.ms;
        std::printf("queue  %-34zu %8.3f ms (x%.1f of 1,000)\n", n, m.ms, m.ms / base);
    }
    return 0;
}
