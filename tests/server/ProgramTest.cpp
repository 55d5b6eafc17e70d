// The busride-server program as scripts use it: its exit codes, its messages and the
// "listening on" line they wait for.
#include <signal.h>

#include <gtest/gtest.h>

#include "ServerProgram.h"
#include "ServerTestSupport.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;
using test::Program;

TEST(Program, ServesUntilTerminatedOnTheAnnouncedPort) {
    test::TempDir dir;
    // Port 0 lets the system pick a free port, so parallel runs don't collide; the announced line
    // is the way to learn which one.
    Program program({"--port", "0", "--ssl-dir", (dir.path() / "ssl").string(), "--db",
                     (dir.path() / "r.db").string()});
    const auto line = program.readLine();
    ASSERT_TRUE(line) << program.stderrText();
    ASSERT_EQ(line->rfind("listening on http://127.0.0.1:", 0), 0u) << *line;
    const int port = std::stoi(line->substr(line->rfind(':') + 1));

    httplib::Client client("127.0.0.1", port);
    const auto res =
        client.Post("/rpc/mobile/other/main/init/v2", "os=android&package_name=p&language=korean",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The picture URLs must carry the port really bound, not the 0 from the command line.
    EXPECT_NE(res->body.find("\"http://127.0.0.1:" + std::to_string(port) + "/pictures/"),
              std::string::npos);

    program.signal(SIGTERM);
    // 0 shows that the program handled SIGTERM and ended by itself; death by the signal would give
    // 128 + 15 = 143.
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(program.stderrText().find("init request: os=android package_name=p language=korean"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "r.db"));
}

TEST(Program, RefusesBadConfigurationsAndCommandLinesWithExitCodeTwo) {
    test::TempDir dir;
    test::writeFile(dir.path() / "broken.json", "{\"event_info\": [}");
    test::writeFile(dir.path() / "typo.json", "{\"popup_peroid\": 1}");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--config", (dir.path() / "broken.json").string()},
         "bad configuration: " + (dir.path() / "broken.json").string() + ": invalid JSON at byte"},
        {{"--config", (dir.path() / "typo.json").string()},
         "bad configuration: " + (dir.path() / "typo.json").string() +
             ": popup_peroid: unknown key"},
        {{"--config", (dir.path() / "absent.json").string()}, "absent.json: cannot be read"},
        {{"--port", "http"}, "--port 'http': expected 0 to 65535"},
        {{"--nope"}, "unknown option '--nope' (see --help)"},
    };
    for (const Case& c : cases) {
        Program program(c.args);
        EXPECT_EQ(program.wait(), 2) << c.message;
        EXPECT_NE(program.stderrText().find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << program.stderrText();
        // The program has exited by now, so its closed stdout ends the read at once.
        EXPECT_FALSE(program.readLine(100)) << c.message;  // never announced
    }
}

TEST(Program, BusyPortEndsWithExitCodeOne) {
    // Holds its port until the test ends, so the program below finds it taken.
    const test::RunningServer other("{}");
    Program program({"--port", std::to_string(other.port())});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(
        program.stderrText().find("cannot listen on 127.0.0.1:" + std::to_string(other.port())),
        std::string::npos)
        << program.stderrText();
}

TEST(Program, HelpListsTheOptions) {
    Program program({"--help"});
    // The loop ends when the program exits and its stdout reaches end of file.
    std::string text;
    while (const auto line = program.readLine(2000)) text += *line + "\n";
    EXPECT_EQ(program.wait(), 0);
    for (const char* option : {"--port", "--bind", "--config", "--db", "--pictures", "--ssl-dir",
                               "--max-body", "--log-level", "--version"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

TEST(Program, VersionNamesTheProgramAndTheBuildsVersion) {
    Program program({"--version"});
    // Compares the optional itself, so a missing line fails the check instead of being
    // dereferenced.
    EXPECT_EQ(program.readLine(2000), std::string("busride-server ") + BUSRIDE_VERSION);
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace devserver
