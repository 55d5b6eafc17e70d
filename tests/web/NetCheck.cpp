// The engine's HTTP client and file downloader in the browser (its fetch transport), for
// test_web.FetchTransport: each case named by the page address's `cases` parameter runs
// against the server that serves the page (or the address given) and writes one console
// line "net: CASE key=value ...", then "net: done".
//   get URL            HttpClient GET: status, succeeded, body size, error
//   post URL           HttpClient POST of "a=1&b=2" with a header
//   capped URL BYTES   GET with a response cap of BYTES
//   timeout URL MS     GET with a transfer time-out of MS
//   download URL PATH  FileDownloader into PATH: success (size of the file) or error
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/FileDownloader.h"
#include "engine/net/HttpClient.h"
#include "engine/time/MainThreadQueue.h"

namespace {

struct Case {
    std::string kind, url, extra;
};

std::vector<Case> cases;
std::size_t next = 0;
bool busy = false;
std::unique_ptr<eng::FileDownloader> downloader;

void report(const Case& c, const std::string& what) {
    std::printf("net: %s %s\n", c.kind.c_str(), what.c_str());
    std::fflush(stdout);
    busy = false;
}

void start(const Case& c) {
    busy = true;
    if (c.kind == "download") {
        downloader = std::make_unique<eng::FileDownloader>();
        downloader->setSuccessCallback([c](const eng::DownloadTask& task) {
            std::ifstream in(task.storagePath, std::ios::binary | std::ios::ate);
            report(c, "success=1 size=" + std::to_string(in ? long(in.tellg()) : -1L));
        });
        downloader->setErrorCallback([c](const eng::DownloadTask&,
                                         eng::FileDownloader::ErrorCode code, int internal,
                                         const std::string& message) {
            report(c, "success=0 code=" + std::to_string(int(code)) +
                          " internal=" + std::to_string(internal) + " error=" + message);
        });
        downloader->createDownloadFileTask(c.url, c.extra);
        return;
    }
    auto request = eng::make<eng::HttpRequest>();
    request->setUrl(c.url);
    if (c.kind == "post") {
        request->setRequestType(eng::HttpRequest::Type::Post);
        request->setRequestData("a=1&b=2");
        request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    }
    if (c.kind == "capped") request->options().maxResponseBytes = std::stoul(c.extra);
    if (c.kind == "timeout")
        request->options().transferTimeout = std::chrono::milliseconds(std::stol(c.extra));
    request->setResponseCallback([c](eng::HttpClient*, eng::HttpResponse* r) {
        report(c, "status=" + std::to_string(r->responseCode()) +
                      " succeeded=" + std::to_string(r->succeeded() ? 1 : 0) + " bytes=" +
                      std::to_string(r->responseData().size()) + " error=" + r->errorText());
    });
    eng::HttpClient::shared()->send(request);
}

void frame() {
    eng::MainThreadQueue::shared().drain();
    if (busy) return;
    if (next < cases.size()) {
        start(cases[next++]);
    } else {
        std::printf("net: done\n");
        std::fflush(stdout);
        emscripten_cancel_main_loop();
    }
}

}  // namespace

// argv: KIND URL [EXTRA] separated by "--" between cases.
int main(int argc, char** argv) {
    Case c;
    for (int i = 1; i <= argc; ++i) {
        const std::string a = i < argc ? argv[i] : "--";
        if (a == "--") {
            if (!c.kind.empty()) cases.push_back(c);
            c = Case{};
        } else if (c.kind.empty()) {
            c.kind = a;
        } else if (c.url.empty()) {
            c.url = a;
        } else {
            c.extra = a;
        }
    }
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
