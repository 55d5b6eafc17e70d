// The page's files as the server sends them: text, the program and fonts compressed where
// the client takes it (brotli before gzip, never a coding it refused), pictures as they
// are; each version compressed once and kept, with an entity tag of its own per coding;
// every file named by the page folder's build id.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/StaticSite.h"

namespace devserver::test {
namespace {

// Text that compresses well, and a picture-like body that is sent as it is.
std::string pageText() {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "function step" + std::to_string(i % 50) + "() {}\n";
    return text;
}

class StaticSiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(page() / "sub");
        fs::create_directories(assets());
        writeFile(page() / "page.js", pageText());
        writeFile(page() / "busride.wasm", std::string("\0asm", 4) + pageText());
        writeFile(assets() / "splash.png", "\x89PNG" + pageText());
        writeFile(page() / "build-id.txt", "0123abcd\n");
    }
    fs::path page() const { return dir_.path() / "page"; }
    fs::path assets() const { return dir_.path() / "assets"; }

    TempDir dir_;
};

TEST_F(StaticSiteTest, CompressesWhatShrinksInTheCodingTheClientTakes) {
    ServerOptions options;
    options.webDir = page().string();
    options.assetsDir = assets().string();
    RunningServer server(demoConfigJson(), options);
    const struct {
        const char* path;
        const char* accept;
        const char* coding;
    } cases[] = {
        {"/page.js", "gzip, deflate, br", "br"}, {"/page.js", "gzip, deflate", "gzip"},
        {"/page.js", "br;q=0, gzip", "gzip"},    {"/page.js", "", ""},
        {"/busride.wasm", "br", "br"},           {"/assets/splash.png", "gzip, br", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with '" + c.accept + "'");
        const std::string file = readFile(c.path[1] == 'a' ? assets() / "splash.png"
                                                           : page() / fs::path(c.path).filename());
        httplib::Headers headers;
        if (*c.accept) headers.emplace("Accept-Encoding", c.accept);
        auto raw = server.client();
        raw->set_decompress(false);
        const auto sent = raw->Get(c.path, headers);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, 200);
        EXPECT_EQ(sent->get_header_value("Content-Encoding"), c.coding);
        EXPECT_EQ(sent->get_header_value("Vary"), "Accept-Encoding");
        // The page, the program and the asset tree name the build they belong to.
        EXPECT_EQ(sent->get_header_value("X-Busride-Build"), "0123abcd");
        if (*c.coding) {
            EXPECT_LT(sent->body.size(), file.size() / 4);
        } else {
            EXPECT_EQ(sent->body, file);
        }
        // Decoded, it is the file.
        auto client = server.client();
        const auto decoded = client->Get(c.path, headers);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->body, file);
        // Its own entity tag revalidates to a 304.
        headers.emplace("If-None-Match", sent->get_header_value("ETag"));
        const auto again = raw->Get(c.path, headers);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_EQ(again->body, "");
    }
}

TEST_F(StaticSiteTest, EachVersionIsCompressedOnceAndEachCodingHasItsOwnTag) {
    const StaticSite site(page(), assets());
    const StaticSite copy = site;  // the server's routes hold copies
    const auto first = site.answer("/page.js", "", "br");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.encoding, "br");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.answer("/page.js", "", "br").body, first.body);
    EXPECT_EQ(site.compressedBodies(), 1u);

    const auto plain = site.answer("/page.js", "", "");
    const auto gzip = site.answer("/page.js", "", "gzip");
    EXPECT_EQ(*plain.body, pageText());
    EXPECT_NE(plain.etag, first.etag);
    EXPECT_NE(gzip.etag, first.etag);
    EXPECT_EQ(site.answer("/page.js", gzip.etag, "gzip").status, 304);
    EXPECT_EQ(site.answer("/page.js", first.etag, "gzip").status, 200);
    EXPECT_EQ(site.compressedBodies(), 2u);

    // A new version is compressed anew.
    writeFile(page() / "page.js", pageText() + "// more\n");
    const auto changed = site.answer("/page.js", first.etag, "br");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.etag, first.etag);
    EXPECT_EQ(site.compressedBodies(), 3u);
}

}  // namespace
}  // namespace devserver::test
