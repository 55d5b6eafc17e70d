/*
 * Downloads files from a loopback server into a scratch directory and checks the callbacks
 * together with what is left on disk. A recorder attached to each downloader notes progress,
 * success and error, and the tests pump the main thread until an outcome arrives. Data goes to a
 * temporary file first and takes the target's name on success, so directory listings show whether
 * anything partial was left. The stalling address holds a response open, which lets a test destroy
 * the downloader in mid-transfer and then release the server to see that nothing more is reported.
 */
#include "engine/net/FileDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/engine/net/LoopbackServer.h"
#include "tests/support/ScratchDir.h"

namespace eng {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::pumpFor;
using test::pumpUntil;

// What the internal code means depends on the error code: the HTTP status, curl's result or errno.
struct Failure {
    FileDownloader::ErrorCode code;
    int internalCode;
    std::string message;
};

// Everything a downloader reported, in order.
struct Reports {
    // Consecutive progress reports are kept as one entry, since their number depends on how the
    // data arrives.
    std::vector<std::string> events;
    std::int64_t stepSum = 0;
    std::int64_t lastTotal = 0;
    std::int64_t lastExpected = 0;
    bool monotonic = true;
    std::optional<Failure> failure;
    std::string taskId;

    // True after an error, or once success is the latest event. Progress alone doesn't count.
    bool finished() const {
        return failure.has_value() || (!events.empty() && events.back() == "success");
    }

    // The callbacks hold a pointer to this object, so it must not move or go away while the
    // downloader can still call them.
    void attach(FileDownloader& d) {
        d.setProgressCallback([this](const DownloadTask& t, std::int64_t step, std::int64_t total,
                                     std::int64_t expected) {
            if (events.empty() || events.back() != "progress") events.push_back("progress");
            // Once false, this stays false. Each total must exceed the last and the step must be
            // the difference: after a total of 100, a total of 250 needs a step of 150.
            monotonic = monotonic && total > lastTotal && step == total - lastTotal;
            stepSum += step;
            lastTotal = total;
            lastExpected = expected;
        });
        d.setSuccessCallback([this](const DownloadTask& t) {
            events.push_back("success");
            taskId = t.identifier;
        });
        d.setErrorCallback([this](const DownloadTask& t, FileDownloader::ErrorCode code,
                                  int internal, const std::string& message) {
            events.push_back("error");
            failure = Failure{code, internal, message};
            taskId = t.identifier;
        });
    }
};

class FileDownloaderTest : public ::testing::Test {
  protected:
    // Discards work still queued for the main thread, so that a late callback can't run during the
    // next test.
    void TearDown() override { MainThreadQueue::shared().clear(); }

    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        // Directory order is unspecified, so the names are sorted to make listings comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    test::LoopbackServer server_;
    testsupport::ScratchDir scratch_{"busride-download"};
    // Refers into scratch_, which therefore has to be declared before it.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(FileDownloaderTest, ReportsProgressThenSuccessAndRenamesIntoPlace) {
    FileDownloader downloader;
    Reports reports;
    reports.attach(downloader);
    const fs::path target = dir_ / "ssl.zip";
    downloader.createDownloadFileTask(server_.url("/file"), target, "bundle");
    ASSERT_TRUE(pumpUntil([&] { return reports.finished(); }));

    EXPECT_EQ(reports.events, (std::vector<std::string>{"progress", "success"}));
    EXPECT_TRUE(reports.monotonic);
    // The steps must add up to the final total, so no part of the file goes unreported or is
    // counted twice.
    EXPECT_EQ(reports.stepSum, static_cast<std::int64_t>(test::LoopbackServer::kFileSize));
    EXPECT_EQ(reports.lastTotal, static_cast<std::int64_t>(test::LoopbackServer::kFileSize));
    EXPECT_EQ(reports.lastExpected, static_cast<std::int64_t>(test::LoopbackServer::kFileSize));
    EXPECT_EQ(reports.taskId, "bundle");
    EXPECT_EQ(read(target), test::LoopbackServer::fileContent());
    // The target is the only entry left, which shows that the temporary file was renamed and not
    // copied.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"ssl.zip"});
}

TEST_F(FileDownloaderTest, FailureLeavesNoPartialFileAndKeepsAnOlderOne) {
    using Code = FileDownloader::ErrorCode;
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/file";
    struct Case {
        std::string name;
        std::string url;
        std::string target;
        std::size_t cap;
        Code code;
        int internal;  // -1: not checked
    };
    const std::size_t noCap = TransferOptions{}.maxResponseBytes;
    const std::vector<Case> cases = {
        {"404", server_.url("/missing"), "a.zip", noCap, Code::HttpStatus, 404},
        {"refused", refused, "a.zip", noCap, Code::Network, 7},  // curl: could not connect
        {"too large", server_.url("/file"), "a.zip", 1000, Code::Network, -1},
        {"missing folder", server_.url("/file"), "no/such/dir/a.zip", noCap, Code::FileIO, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / c.target;
        // Gives the download an existing file to preserve. The case with the missing folder has
        // nowhere to put one.
        if (fs::exists(target.parent_path())) write(target, "older");
        // Taken after the older file is written, so an equal listing later means that nothing was
        // added or removed.
        const std::vector<std::string> before = filesInDir();
        TransferOptions options;
        options.maxResponseBytes = c.cap;
        FileDownloader downloader(options);
        Reports reports;
        reports.attach(downloader);
        downloader.createDownloadFileTask(c.url, target, "id-7");
        // The outcome never arrives inside the call that starts the task.
        EXPECT_TRUE(reports.events.empty());
        ASSERT_TRUE(pumpUntil([&] { return reports.finished(); }));

        ASSERT_TRUE(reports.failure.has_value());
        // Only the last event is compared, because a transfer stopped by the size cap may have
        // reported progress first.
        EXPECT_EQ(reports.events.back(), "error");
        EXPECT_EQ(reports.failure->code, c.code);
        if (c.internal >= 0) {
            EXPECT_EQ(reports.failure->internalCode, c.internal);
        }
        EXPECT_NE(reports.failure->message, "");
        EXPECT_EQ(reports.taskId, "id-7");
        EXPECT_EQ(filesInDir(), before);
        if (fs::exists(target.parent_path())) {
            EXPECT_EQ(read(target), "older");
        }
    }
}

TEST_F(FileDownloaderTest, DestroyingTheDownloaderCancelsWithoutFileOrCallback) {
    Reports reports;
    const fs::path target = dir_ / "ssl.zip";
    {
        FileDownloader downloader;
        reports.attach(downloader);
        downloader.createDownloadFileTask(server_.url("/stall"), target);
        // Half of the file is in the temporary file when the downloader goes.
        ASSERT_TRUE(pumpUntil([&] { return server_.heldCount() == 1 && reports.lastTotal > 0; }));
        EXPECT_EQ(filesInDir().size(), 1u);
    }
    // A copy, so that events added after the downloader is gone would make a difference.
    const auto before = reports.events;
    // Lets the held response go on. A transfer that was still alive could now finish, and the
    // pumping gives its callbacks time to arrive.
    server_.release();
    pumpFor(300ms);
    EXPECT_EQ(reports.events, before);
    EXPECT_FALSE(reports.finished());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(filesInDir().empty());
}

// The downloader is on the heap so that its own callback can destroy it while the transfer is
// under way.
TEST_F(FileDownloaderTest, ProgressCallbackMayDestroyTheDownloader) {
    auto downloader = std::make_unique<FileDownloader>();
    int progress = 0;
    int outcomes = 0;
    downloader->setProgressCallback(
        [&](const DownloadTask&, std::int64_t, std::int64_t, std::int64_t) {
            ++progress;
            // The last statement on purpose: no capture is used after the downloader that was
            // given this callback is gone.
            downloader.reset();  // as a pause button does
        });
    downloader->setSuccessCallback([&](const DownloadTask&) { ++outcomes; });
    downloader->setErrorCallback([&](const DownloadTask&, FileDownloader::ErrorCode, int,
                                     const std::string&) { ++outcomes; });
    downloader->createDownloadFileTask(server_.url("/stall"), dir_ / "ssl.zip");
    ASSERT_TRUE(pumpUntil([&] { return progress > 0; }));
    server_.release();
    pumpFor(300ms);
    // Exactly one report and no outcome: destruction inside the callback also stops everything
    // that would have followed.
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(outcomes, 0);
    EXPECT_TRUE(filesInDir().empty());
}

}  // namespace
}  // namespace eng
