// The promotion pictures: one request at a time, pictures on disk skipped, a failure
// stopping the flow with its URL left first.
#include "OnlineTestSupport.h"

namespace online::test {
namespace {

// Starts the picture flow by itself, without an init request, by filling the queue directly. That
// is why every request the server has seen can be counted as a picture.
class CommonRPCPictures : public RpcTest {
  protected:
    // The list is taken by value, so a test can pass rpc_->downloadList itself to repeat a run:
    // the copy is made before the member is assigned.
    std::optional<bool> fetch(std::vector<std::string> urls) {
        rpc_->downloadList = std::move(urls);
        rpc_->setCallback(recorder());
        rpc_->requestImageDownload();
        return nextResult();
    }
    std::size_t pictureRequests() const { return server_.seen().size(); }
};

TEST_F(CommonRPCPictures, EmptyListReportsTrueAtOnce) {
    rpc_->setCallback(recorder());
    rpc_->requestImageDownload();
    // Nothing is pumped before this check, so the callback must have run inside
    // requestImageDownload itself.
    EXPECT_EQ(results_, std::vector<bool>{true}) << "within the call";
    EXPECT_EQ(pictureRequests(), 0u);
}

// The query string belongs to the file name: "b.png?v=2" is looked up on disk with its "?v=2", so
// a new version would be another file.
TEST_F(CommonRPCPictures, PicturesOnDiskAreNotRequested) {
    writeFile(writable_ / "a.png", "old a");
    writeFile(writable_ / "b.png?v=2", "old b");
    EXPECT_EQ(fetch({picture("/x/a.png", "new a"), picture("/y/b.png?v=2", "new b")}), true);
    EXPECT_EQ(pictureRequests(), 0u);
    EXPECT_EQ(readFile(writable_ / "a.png"), "old a");
}

TEST_F(CommonRPCPictures, TwoUrlsWithOneNameAreStoredOnce) {
    EXPECT_EQ(fetch({picture("/first/same.png", "first"), picture("/second/same.png", "second")}),
              true);
    EXPECT_EQ(server_.seenPaths(), std::vector<std::string>{"/first/same.png"});
    EXPECT_EQ(readFile(writable_ / "same.png"), pictureBytes("first"));
    EXPECT_TRUE(settings().getBoolForKey("same.png", false));
}

TEST_F(CommonRPCPictures, FailedPictureStopsWithFalseAndStaysFirst) {
    const std::string ok = picture("/p/ok.png", "ok");
    const std::string missing = server_.url("/p/missing.png");
    const std::string later = picture("/p/later.png", "later");
    EXPECT_EQ(fetch({ok, missing, later}), false);
    // A finished picture leaves the queue and a failed one does not, so the next run can go on
    // from here without asking for ok.png again.
    EXPECT_EQ(rpc_->downloadList, (std::vector<std::string>{missing, later}));
    EXPECT_EQ(readFile(writable_ / "ok.png"), pictureBytes("ok"));
    EXPECT_FALSE(fs::exists(writable_ / "missing.png"));
    EXPECT_FALSE(settings().hasKey("missing.png"));
    EXPECT_FALSE(fs::exists(writable_ / "later.png"));

    // The next run starts again with the failed picture.
    server_.answer("/p/missing.png", pictureBytes("found"));
    EXPECT_EQ(fetch(rpc_->downloadList), true);
    EXPECT_EQ(readFile(writable_ / "missing.png"), pictureBytes("found"));
    EXPECT_EQ(readFile(writable_ / "later.png"), pictureBytes("later"));
    EXPECT_EQ(server_.count("/p/ok.png"), 1u);
}

// The first URL has no ".png" in it, and the other two go on with a slash after it. Such entries
// leave the queue without making the run fail.
TEST_F(CommonRPCPictures, UrlsWithoutAUsableNameAreSkippedWithoutARequest) {
    const std::string escaping = server_.url("/p/a.png/../../../escaped");
    EXPECT_EQ(fetch({server_.url("/p/no-picture"), escaping, server_.url("/p/x.png/y")}), true);
    EXPECT_EQ(pictureRequests(), 0u);
    EXPECT_FALSE(fs::exists(root_ / "escaped"));
    EXPECT_TRUE(rpc_->downloadList.empty());
}

TEST_F(CommonRPCPictures, PictureThatCannotBeWrittenIsSkippedAndLeavesNoFile) {
    // A folder where the picture would go: the write fails, the flow goes on.
    fs::create_directories(writable_ / "blocked.png" / "inside");
    const std::string blocked = picture("/p/blocked.png", "bytes");
    const std::string next = picture("/p/next.png", "next");
    // A write that fails is treated differently from a request that fails: the picture is dropped,
    // the run goes on and the result is true.
    EXPECT_EQ(fetch({blocked, next}), true);
    EXPECT_TRUE(fs::is_directory(writable_ / "blocked.png"));
    EXPECT_FALSE(settings().hasKey("blocked.png"));
    EXPECT_EQ(readFile(writable_ / "next.png"), pictureBytes("next"));
    for (const auto& entry : fs::directory_iterator(writable_)) {
        const std::string name = entry.path().filename().string();
        // Besides the folder and the second picture, only the settings store's own files may be
        // here, so a partly written file under any other name is caught.
        EXPECT_TRUE(name == "blocked.png" || name == "next.png" || name.rfind("settings", 0) == 0)
            << "left behind: " << name;
    }
}

// Pictures whose header states more than the game may decode, or that are no picture, are
// refused from the header alone: not stored, one log line each, and
// not fetched again by the same run; the pictures after them still come.
TEST_F(CommonRPCPictures, PicturesOverTheLimitAreRefusedOnceAndNotFetchedAgain) {
    // The length is given because the fifth byte is zero; without it the string would end after
    // four bytes.
    const std::string jpegBomb("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03JPEG", 16);
    // The wide and the tall picture are one past the limit on one side and 1 on the other. Their
    // area is tiny, so they are refused only if each side is checked by itself.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"/p/bomb.png", pictureBytes("bomb", 16000, 16000)},
        {"/p/wide.png", pictureBytes("wide", 4097, 1)},
        {"/p/tall.png", pictureBytes("tall", 1, 4097)},
        {"/p/jpeg.png", jpegBomb},
        {"/p/text.png", "<html>not a picture</html>"},
    };
    std::vector<std::string> urls;
    for (const auto& [path, bytes] : refused) {
        server_.answer(path, bytes);
        urls.push_back(server_.url(path));
    }
    const std::string largest = picture("/p/largest.png");
    // Replaces the bytes registered by picture() with a picture of exactly 4096 by 4096, which is
    // still allowed. It is last in the queue, so it arrives only if the run gets past all the
    // refused ones.
    server_.answer("/p/largest.png", pictureBytes("L", 4096, 4096));
    urls.push_back(largest);

    eng::LogCapture log;
    EXPECT_EQ(fetch(urls), true);
    for (const auto& [path, bytes] : refused) {
        const std::string name = path.substr(3);
        EXPECT_FALSE(fs::exists(writable_ / name)) << name;
        EXPECT_FALSE(settings().hasKey(name)) << name;
        EXPECT_EQ(server_.count(path), 1u) << name;
        EXPECT_EQ(log.count("____ resultImageDownload, picture " + server_.url(path) + " refused " +
                            (name == "text.png"   ? "(0x0"
                             : name == "bomb.png" ? "(16000x16000"
                             : name == "wide.png" ? "(4097x1"
                             : name == "tall.png" ? "(1x4097"
                                                  : "(65535x65535") +
                            ", not a picture within 4096x4096)"),
                  1u)
            << name;
    }
    EXPECT_EQ(readFile(writable_ / "largest.png"), pictureBytes("L", 4096, 4096));

    // The next init answer names them again: nothing is fetched, nothing more logged.
    fs::remove(writable_ / "largest.png");
    // The largest picture was removed so that this run has something to fetch. Its count of 2
    // shows that the run took place, while the refused ones stay at 1 because the same object
    // remembers them.
    log.clear();
    EXPECT_EQ(fetch(urls), true);
    for (const auto& [path, bytes] : refused) EXPECT_EQ(server_.count(path), 1u) << path;
    EXPECT_EQ(server_.count("/p/largest.png"), 2u);
    EXPECT_FALSE(log.containsSubstring("refused"));
}

}  // namespace
}  // namespace online::test
