// The promotion pictures: one request at a time, pictures on disk skipped, a failure
// stopping the flow with its URL left first.
#include "OnlineTestSupport.h"

namespace online::test {
namespace {

class CommonRPCPictures : public RpcTest {
  protected:
    // The taken-over list replaces whatever was left from an earlier run. An empty optional equals
    // neither true nor false, so a result that does not come fails both kinds of check.
    std::optional<bool> fetch(std::vector<std::string> urls) {
        rpc_->downloadList = std::move(urls);
        rpc_->setCallback(recorder());
        rpc_->requestImageDownload();
        return nextResult();
    }
    std::size_t pictureRequests() const { return server_.seen().size(); }
};

TEST_F(CommonRPCPictures, EmptyListReportsTrueAtOnce) {
    // fetch() is not used here because it waits: the value has to be in results_ by the time
    // requestImageDownload() returns.
    rpc_->setCallback(recorder());
    rpc_->requestImageDownload();
    EXPECT_EQ(results_, std::vector<bool>{true}) << "within the call";
    EXPECT_EQ(pictureRequests(), 0u);
}

TEST_F(CommonRPCPictures, PicturesOnDiskAreNotRequested) {
    writeFile(writable_ / "a.png", "old a");
    // The query string belongs to the name on disk, so "/y/b.png?v=2" has to be matched with
    // "b.png?v=2".
    writeFile(writable_ / "b.png?v=2", "old b");
    EXPECT_EQ(fetch({picture("/x/a.png", "new a"), picture("/y/b.png?v=2", "new b")}), true);
    EXPECT_EQ(pictureRequests(), 0u);
    // The server offers "new a", so the old bytes show that nothing was fetched over the file.
    EXPECT_EQ(readFile(writable_ / "a.png"), "old a");
}

TEST_F(CommonRPCPictures, TwoUrlsWithOneNameAreStoredOnce) {
    // Both URLs end in same.png. Once the first is stored, the second counts as present, so its
    // bytes must not replace "first".
    EXPECT_EQ(fetch({picture("/first/same.png", "first"), picture("/second/same.png", "second")}),
              true);
    EXPECT_EQ(server_.seenPaths(), std::vector<std::string>{"/first/same.png"});
    EXPECT_EQ(readFile(writable_ / "same.png"), "first");
    EXPECT_TRUE(settings().getBoolForKey("same.png", false));
}

TEST_F(CommonRPCPictures, FailedPictureStopsWithFalseAndStaysFirst) {
    const std::string ok = picture("/p/ok.png", "ok");
    const std::string missing = server_.url("/p/missing.png");
    const std::string later = picture("/p/later.png", "later");
    EXPECT_EQ(fetch({ok, missing, later}), false);
    // The finished URL is gone from the list, the failed one is at the front and the one behind it
    // was not tried.
    EXPECT_EQ(rpc_->downloadList, (std::vector<std::string>{missing, later}));
    EXPECT_EQ(readFile(writable_ / "ok.png"), "ok");
    EXPECT_FALSE(fs::exists(writable_ / "missing.png"));
    EXPECT_FALSE(settings().hasKey("missing.png"));
    EXPECT_FALSE(fs::exists(writable_ / "later.png"));

    // The next run starts again with the failed picture.
    server_.answer("/p/missing.png", "found");
    // The list is copied into the by-value parameter before fetch() assigns to it, so passing the
    // member itself loses nothing.
    EXPECT_EQ(fetch(rpc_->downloadList), true);
    EXPECT_EQ(readFile(writable_ / "missing.png"), "found");
    EXPECT_EQ(readFile(writable_ / "later.png"), "later");
    // One request over both runs: the second run does not go back to the finished picture.
    EXPECT_EQ(server_.count("/p/ok.png"), 1u);
}

TEST_F(CommonRPCPictures, UrlsWithoutAUsableNameAreSkippedWithoutARequest) {
    const std::string escaping = server_.url("/p/a.png/../../../escaped");
    // One URL has no picture name, one climbs with "..", and one goes on after the picture name.
    // The result is true because a skipped URL is not a failure.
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
    EXPECT_EQ(fetch({blocked, next}), true);
    EXPECT_TRUE(fs::is_directory(writable_ / "blocked.png"));
    EXPECT_FALSE(settings().hasKey("blocked.png"));
    EXPECT_EQ(readFile(writable_ / "next.png"), "next");
    // The settings store lives in the same folder, so names starting with "settings" are allowed.
    // Any other name, such as a partly written picture, fails the test.
    for (const auto& entry : fs::directory_iterator(writable_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "blocked.png" || name == "next.png" || name.rfind("settings", 0) == 0)
            << "left behind: " << name;
    }
}

}  // namespace
}  // namespace online::test
