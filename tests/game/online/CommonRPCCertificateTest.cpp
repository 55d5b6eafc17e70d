// The certificate bundle refresh before the init request: version compared byte for byte,
// the new version stored once its bundle is unpacked, the bundle unpacked into its own
// folder of the writable directory.
#include "OnlineTestSupport.h"

namespace online::test {
namespace {

class CommonRPCCertificates : public RpcTest {
  protected:
    void SetUp() override {
        RpcTest::SetUp();
        server_.answer(kInitPath, "{ }");
    }
    std::optional<bool> refresh() {
        rpc_->setCallback(recorder());
        rpc_->checkSSLFile();
        return nextResult();
    }
    std::string bundle(const std::vector<std::pair<std::string, std::string>>& entries = {
                           {"certs/ca-bundle.pem", "CERTS"}, {"VERSION", "2"}}) {
        const fs::path path = root_ / "ssl.zip";
        {
            ZipWriter zip(path);
            for (const auto& [name, content] : entries) zip.add(name, content);
        }
        return readFile(path);
    }
    fs::path folder() const { return writable_ / CommonRPC::kBundleFolder; }
    std::string storedVersion() { return settings().getStringForKey("current_ssl_version", "?"); }
};

TEST_F(CommonRPCCertificates, FirstRunWithVersionZeroGoesStraightToTheInitRequest) {
    server_.answer("/ssl_version.html", "0");
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.seenPaths(), (std::vector<std::string>{"/ssl_version.html", kInitPath}));
    EXPECT_EQ(server_.seen()[0].method, "GET");
    EXPECT_FALSE(settings().hasKey("current_ssl_version"));
}

TEST_F(CommonRPCCertificates, TrailingNewlineIsANewVersionAndTheBundleIsUnpacked) {
    settings().setStringForKey("current_ssl_version", "1");
    server_.answer("/ssl_version.html", "1\n");
    server_.answer("/ssl.zip", bundle());
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.seenPaths(),
              (std::vector<std::string>{"/ssl_version.html", "/ssl.zip", kInitPath}));
    EXPECT_EQ(storedVersion(), "1\n");
    EXPECT_EQ(readFile(folder() / "certs/ca-bundle.pem"), "CERTS");
    EXPECT_EQ(readFile(folder() / "VERSION"), "2");
    EXPECT_FALSE(fs::exists(folder() / "ssl.zip"));

    // The same version again: no download.
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.count("/ssl.zip"), 1u);
}

// A bundle that did not arrive, or did not unpack, leaves the old version stored, so the
// next refresh fetches it again.
TEST_F(CommonRPCCertificates, FailedBundleLeavesTheOldVersionAndIsFetchedAgain) {
    settings().setStringForKey("current_ssl_version", "1");
    server_.answer("/ssl_version.html", "2");
    EXPECT_EQ(refresh(), false);  // no ssl.zip on the server
    EXPECT_EQ(storedVersion(), "1");
    EXPECT_EQ(server_.count(kInitPath), 0u);

    server_.answer("/ssl.zip", "not a zip");
    EXPECT_EQ(refresh(), false);
    EXPECT_EQ(server_.count("/ssl.zip"), 2u);
    EXPECT_EQ(storedVersion(), "1");

    server_.answer("/ssl.zip", bundle());
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.count("/ssl.zip"), 3u);
    EXPECT_EQ(server_.count(kInitPath), 1u);
    EXPECT_EQ(readFile(folder() / "VERSION"), "2");
    eng::SettingsStore::resetShared();
    EXPECT_EQ(storedVersion(), "2") << "kept for the next start";

    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.count("/ssl.zip"), 3u) << "only fetched again for a changed version";
}

// A bundle carrying the names of the game's own files (the settings store and its side
// files, a cached picture) unpacks beside them, never over them.
TEST_F(CommonRPCCertificates, BundleCannotReachTheGamesOwnFiles) {
    settings().setIntegerForKey("is_korean", 0);
    settings().setStringForKey("current_ssl_version", "1");
    settings().flush();
    writeFile(writable_ / "icon.png", "cached picture");
    server_.answer("/ssl_version.html", "2");
    server_.answer("/ssl.zip", bundle({{"settings.sqlite", "not a database"},
                                       {"settings.sqlite-journal", "junk"},
                                       {"icon.png", "other picture"}}));
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(readFile(folder() / "settings.sqlite"), "not a database");
    EXPECT_EQ(readFile(writable_ / "icon.png"), "cached picture");
    EXPECT_FALSE(fs::exists(writable_ / "settings.sqlite-journal"));

    // The next start reads the same store.
    eng::SettingsStore::resetShared();
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 0);
    EXPECT_EQ(storedVersion(), "2");
}

TEST_F(CommonRPCCertificates, BundleThatIsNotAZipReportsFalse) {
    server_.answer("/ssl_version.html", "3");
    server_.answer("/ssl.zip", "not a zip");
    EXPECT_EQ(refresh(), false);
    EXPECT_FALSE(fs::exists(folder() / "ssl.zip"));
    EXPECT_EQ(server_.count(kInitPath), 0u);
}

TEST_F(CommonRPCCertificates, FailedVersionRequestReportsFalse) {
    EXPECT_EQ(refresh(), false);  // no ssl_version.html on the server
    EXPECT_EQ(server_.seenPaths(), std::vector<std::string>{"/ssl_version.html"});
    EXPECT_FALSE(settings().hasKey("current_ssl_version"));
}

TEST_F(CommonRPCCertificates, WritableDirectoryThatCannotBeMadeReportsFalse) {
    server_.answer("/ssl_version.html", "4");
    // A file where the directory should be.
    writeFile(root_ / "occupied", "file");
    eng::Files::shared().setWritablePath((root_ / "occupied").string());
    EXPECT_EQ(refresh(), false);
    EXPECT_EQ(server_.count("/ssl.zip"), 0u);
}

}  // namespace
}  // namespace online::test
