#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(ServerOptions, DefaultsBindLoopbackOnTheGamesPort) {
    std::string error;
    const auto options = ServerOptions::parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->bind, "127.0.0.1");
    EXPECT_EQ(options->port, 2021);
    EXPECT_EQ(options->dbPath, ":memory:");
    EXPECT_EQ(options->configPath, BUSRIDE_SERVER_DEFAULT_CONFIG);
}

TEST(ServerOptions, ReadsEveryOption) {
    std::string error;
    const auto options =
        ServerOptions::parse({"--port", "0", "--bind", "::1", "--config", "c.json", "--db", "r.db",
                              "--pictures", "pics", "--ssl-dir", "ssl", "--max-body", "4096"},
                             error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->bind, "::1");
    EXPECT_EQ(options->configPath, "c.json");
    EXPECT_EQ(options->dbPath, "r.db");
    EXPECT_EQ(options->picturesDir, "pics");
    EXPECT_EQ(options->sslDir, "ssl");
    EXPECT_EQ(options->maxBodyBytes, 4096u);
    EXPECT_FALSE(options->help);
}

TEST(ServerOptions, RejectsBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--port"}, "--port needs a value"},
        {{"--port", "65536"}, "--port expects 0 to 65535, got 65536"},
        {{"--port", "-1"}, "--port expects 0 to 65535, got -1"},
        {{"--port", "80x"}, "--port expects 0 to 65535, got 80x"},
        {{"--port", ""}, "--port expects 0 to 65535, got "},
        {{"--max-body", "0"}, "--max-body expects 1 to 1073741824 bytes, got 0"},
        {{"--verbose", "1"}, "unknown argument --verbose"},
        {{"stray"}, "unknown argument stray"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace devserver
