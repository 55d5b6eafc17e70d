// The certificate bundle refresh before the init request: version compared byte for byte,
// the new version stored before the bundle is fetched, the bundle unpacked into the
// writable directory.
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
    std::string bundle() {
        const fs::path path = root_ / "ssl.zip";
        {
            ZipWriter zip(path);
            zip.add("certs/ca-bundle.pem", "CERTS");
            zip.add("VERSION", "2");
        }
        return readFile(path);
    }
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
    EXPECT_EQ(readFile(writable_ / "certs/ca-bundle.pem"), "CERTS");
    EXPECT_EQ(readFile(writable_ / "VERSION"), "2");
    EXPECT_FALSE(fs::exists(writable_ / "ssl.zip"));

    // The same version again: no download.
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.count("/ssl.zip"), 1u);
}

TEST_F(CommonRPCCertificates, FailedBundleLeavesTheNewVersionStored) {
    server_.answer("/ssl_version.html", "2");
    EXPECT_EQ(refresh(), false);  // no ssl.zip on the server
    EXPECT_EQ(storedVersion(), "2");
    EXPECT_EQ(server_.count(kInitPath), 0u);

    server_.answer("/ssl.zip", bundle());
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server_.count("/ssl.zip"), 1u) << "only fetched again for a changed version";
    EXPECT_EQ(server_.count(kInitPath), 1u);
    EXPECT_FALSE(fs::exists(writable_ / "VERSION"));
}

TEST_F(CommonRPCCertificates, BundleThatIsNotAZipReportsFalse) {
    server_.answer("/ssl_version.html", "3");
    server_.answer("/ssl.zip", "not a zip");
    EXPECT_EQ(refresh(), false);
    EXPECT_FALSE(fs::exists(writable_ / "ssl.zip"));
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
