// Shared by the online services' tests: an isolated writable folder and settings store,
// a recording host bridge, a small HTTP server on loopback whose answers a test sets per
// path and which records what it was sent, and a zip archive writer (minizip). The
// main-thread pump and the file helpers come from the network and server tests.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/CommonRPC.h"
#include "Classes/Util.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/RecordingHostBridge.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/LoopbackHttp.h"
#include "tests/support/ScratchDir.h"

namespace online::test {

namespace fs = std::filesystem;

inline const char* const kPackage = "com.example.busride";

using devserver::test::readFile;
using devserver::test::writeFile;
using eng::test::closedPort;
using eng::test::pumpFor;
using eng::test::pumpUntil;

// What the game takes for a picture of w x h: a PNG signature and header chunk, then `tag`
// (the pixels do not matter until a picture is drawn).
inline std::string pictureBytes(const std::string& tag, std::uint32_t w = 2, std::uint32_t h = 2) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift);
    }
    return bytes + std::string("\x08\x06\0\0\0", 5) + tag;
}

// A fresh writable folder, settings store, Util and host bridge for each test.
class OnlineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<testsupport::ScratchDir>("busride-online");
        root_ = scratch_->path();
        writable_ = root_ / "writable";
        fs::create_directories(writable_);
        eng::Files::shared().setWritablePath(writable_.string());
        eng::SettingsStore::resetShared();
        eng::MainThreadQueue::shared().clear();
        auto bridge = std::make_unique<eng::RecordingHostBridge>();
        bridge->setPackageID(kPackage);
        eng::HostBridge::setShared(std::move(bridge));
        Util::resetInstance();
        eng::Log::setEchoToStderr(false);
    }

    void TearDown() override {
        // Cancels what is in flight before the folder goes.
        eng::HttpClient::destroyInstance();
        eng::MainThreadQueue::shared().clear();
        CommonRPC::setRpcServer("");
        CommonRPC::setResultListener(nullptr);
        CommonRPC::setContentServer("");
        Util::resetInstance();
        eng::HostBridge::setShared(nullptr);
        eng::SettingsStore::resetShared();
        eng::Files::resetShared();
        eng::Log::setEchoToStderr(true);
        scratch_.reset();
    }

    eng::SettingsStore& settings() { return eng::SettingsStore::shared(); }
    // Ends with "/", as the downloader's storage path does.
    std::string writablePath() const { return writable_.string() + "/"; }

    std::unique_ptr<testsupport::ScratchDir> scratch_;
    fs::path root_;
    fs::path writable_;
};

// What a ScriptedServer was sent.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
};

// A loopback HTTP server answering each path with what the test set (404 otherwise).
// A path can be made to stall: it sends half of its answer and holds the connection.
class ScriptedServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        bool stall = false;
    };

    ScriptedServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back({req.method, req.path, req.body});
                const auto it = answers_.find(req.path);
                if (it != answers_.end()) {
                    answer = it->second;
                    found = true;
                }
            }
            if (!found) {
                res.status = 404;
                res.set_content("missing", "text/plain");
                return;
            }
            res.status = answer.status;
            if (!answer.stall) {
                res.set_content(answer.body, "application/octet-stream");
                return;
            }
            const std::string body = answer.body;
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        sink.write(body.data(), body.size() / 2);
                        return true;
                    }
                    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!released_ && std::chrono::steady_clock::now() < limit) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    return false;
                });
        };
        http_.server().Get(".*", handler);
        http_.server().Post(".*", handler);
        http_.start();
    }

    ~ScriptedServer() {
        released_ = true;
        http_.stop();
    }

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void answer(const std::string& path, std::string body, int status = 200) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = Answer{status, std::move(body), false};
    }
    void stall(const std::string& path, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = Answer{200, std::move(body), true};
    }

    std::string base() const { return http_.base(); }
    std::string url(const std::string& path) const { return http_.url(path); }

    std::vector<SeenRequest> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    std::vector<std::string> seenPaths() const {
        std::vector<std::string> paths;
        for (const auto& r : seen()) paths.push_back(r.path);
        return paths;
    }
    std::size_t count(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : seen()) n += r.path == path ? 1 : 0;
        return n;
    }

  private:
    testsupport::LoopbackHttp http_;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<SeenRequest> seen_;
    std::atomic<bool> released_{false};
};

// Builds zip archives entry by entry with minizip's writer.
class ZipWriter {
  public:
    explicit ZipWriter(const fs::path& path) : path_(path) {
        zip_ = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    }
    ~ZipWriter() { close(); }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A regular file (deflated); a name ending in "/" makes a directory entry.
    void add(const std::string& name, const std::string& content) {
        addEntry(name, content, 0100644u << 16);
    }
    // A symbolic link entry as a Unix zip tool writes it: the target as content.
    void addSymlink(const std::string& name, const std::string& target) {
        addEntry(name, target, 0120777u << 16);
    }
    void close() {
        if (zip_) zipClose(zip_, nullptr);
        zip_ = nullptr;
    }

  private:
    void addEntry(const std::string& name, const std::string& content, unsigned long attributes) {
        zip_fileinfo info{};
        info.external_fa = attributes;
        const uLong madeByUnix = (3u << 8) | 20u;
        zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, 0, 0);
        zipWriteInFileInZip(zip_, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip_);
    }

    fs::path path_;
    zipFile zip_ = nullptr;
};

inline const char* const kInitPath = "/rpc/mobile/other/main/init/v2";

// A CommonRPC talking to a ScriptedServer for both of its servers, with the results of its
// callback recorded.
class RpcTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        CommonRPC::setRpcServer(server_.base());
        CommonRPC::setContentServer(server_.base());
        rpc_ = std::make_unique<CommonRPC>();
    }
    void TearDown() override {
        rpc_.reset();
        OnlineTest::TearDown();
    }

    CommonRPC::ResultCallback recorder() {
        return [this](bool result) { results_.push_back(result); };
    }
    // Waits for the next result of the callback; nullopt when none arrives.
    std::optional<bool> nextResult() {
        const std::size_t before = consumed_;
        if (!pumpUntil([&] { return results_.size() > before; })) return std::nullopt;
        return results_[consumed_++];
    }
    // Sends the init request answered by `answer` and waits for the outcome.
    std::optional<bool> init(const std::string& answer, int status = 200) {
        server_.answer(kInitPath, answer, status);
        rpc_->startNetwork(recorder());
        return nextResult();
    }
    Util& util() { return *Util::getInstance(); }
    // A picture the server offers (pictureBytes(tag)), with its URL.
    std::string picture(const std::string& path, const std::string& tag = "PNG") {
        server_.answer(path, pictureBytes(tag));
        return server_.url(path);
    }

    ScriptedServer server_;
    std::unique_ptr<CommonRPC> rpc_;
    std::vector<bool> results_;
    std::size_t consumed_ = 0;
};

}  // namespace online::test
