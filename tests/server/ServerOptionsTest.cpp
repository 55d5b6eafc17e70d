/*
 * Checks how command-line arguments become server options, without starting a server. Each test
 * hands parse a plain argument list, without the program's name, plus a string for the error. A
 * good line gives a result whose fields are compared one by one; a bad one gives an empty result
 * and leaves its message in the string. Defaults are tested first, then overrides, then refusals.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace devserver {
namespace {

TEST(ServerOptions, DefaultsBindLoopbackOnTheGamesPort) {
    std::string error;
    const auto options = ServerOptions::parse({}, error);
    // ASSERT ends the test here on an empty result, so the lines below never dereference one.
    ASSERT_TRUE(options);
    EXPECT_EQ(options->bind, "127.0.0.1");
    EXPECT_EQ(options->port, 2021);
    EXPECT_EQ(options->dbPath, ":memory:");
    EXPECT_EQ(options->logLevel, eng::LogLevel::Info);
}

// The build tree lays out its data as an installed copy does (share/busride beside bin/),
// linked to the demo configuration and the generated tree: the defaults are found from the
// program's folder, never from a path written into the program.
TEST(ServerOptions, DefaultFilesAreTheDataFolderBesideTheProgram) {
    std::string error;
    const auto options = ServerOptions::parse({}, error);
    ASSERT_TRUE(options);
    const fs::path data = fs::path(BUSRIDE_BINARY_DIR) / "share/busride";
    const std::pair<std::string, fs::path> cases[] = {
        {options->configPath, data / "server/config.json"},
        {options->picturesDir, data / "assets/server"},
        {options->assetsDir, data / "assets"},
    };
    // Compares spelling only, after folding parts such as "x/..", so the files need not exist for
    // this check.
    for (const auto& [got, want] : cases)
        EXPECT_EQ(fs::path(got).lexically_normal(), want.lexically_normal());
    // equivalent follows links, so this proves the data folder leads to the source tree's files.
    // With ec, a missing path yields false instead of throwing.
    std::error_code ec;
    EXPECT_TRUE(
        fs::equivalent(options->configPath, BUSRIDE_SOURCE_DIR "/server/demo/config.json", ec));
    EXPECT_TRUE(fs::equivalent(options->assetsDir, BUSRIDE_SOURCE_DIR "/assets", ec));
}

TEST(ServerOptions, ReadsEveryOption) {
    std::string error;
    const auto options = ServerOptions::parse(
        {"--port",      "0",          "--bind", "::1",       "--config", "c.json",     "--db",
         "r.db",        "--pictures", "pics",   "--ssl-dir", "ssl",      "--max-body", "4096",
         "--log-level", "warning",    "--web",  "page",      "--assets", "tree"},
        error);
    ASSERT_TRUE(options) << error;
    // 0 is the low end of the accepted range, not an error; RunningServer relies on it to get a
    // free port.
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->bind, "::1");
    EXPECT_EQ(options->configPath, "c.json");
    EXPECT_EQ(options->dbPath, "r.db");
    EXPECT_EQ(options->picturesDir, "pics");
    EXPECT_EQ(options->sslDir, "ssl");
    EXPECT_EQ(options->maxBodyBytes, 4096u);
    EXPECT_EQ(options->logLevel, eng::LogLevel::Warning);
    EXPECT_EQ(options->webDir, "page");
    EXPECT_EQ(options->assetsDir, "tree");
    EXPECT_FALSE(options->help);
    EXPECT_FALSE(options->version);
}

TEST(ServerOptions, RejectsBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A missing value and an empty one get different messages. 65536 is one past the top port, and
    // "80x" must fail as a whole, not pass as 80.
    const Case cases[] = {
        {{"--port"}, "--port needs a value (see --help)"},
        {{"--port", "65536"}, "--port '65536': expected 0 to 65535"},
        {{"--port", "-1"}, "--port '-1': expected 0 to 65535"},
        {{"--port", "80x"}, "--port '80x': expected 0 to 65535"},
        {{"--port", ""}, "--port '': expected 0 to 65535"},
        {{"--max-body", "0"}, "--max-body '0': expected 1 to 1073741824 bytes"},
        {{"--log-level", "loud"}, "--log-level 'loud': expected debug, info, warning or error"},
        {{"--verbose", "1"}, "unknown option '--verbose' (see --help)"},
        {{"stray"}, "unexpected argument 'stray' (see --help)"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an earlier message cannot satisfy a later comparison.
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace devserver
