// The program's own answers before any game runs: bad options, a missing asset tree.
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace e2e {
namespace {

// One command line the game must refuse. args leave out the program, and says is a part of the
// message, so the wording around it can change freely.
struct Refusal {
    std::vector<std::string> args;
    int code;
    const char* says;
};

// Starts the real program once per case and checks three things: the exit code, that stderr holds
// exactly one line, and that this line begins with the program's name and contains the expected
// part.
TEST(CommandLine, RefusesWhatItCannotDoWithOneLineAndItsExitCode) {
    // Code 2 stands for a bad command line; the last case parses well and ends with 1 because its
    // asset tree does not exist. "--rides 0" is refused here on its own, whereas CardAlbumTest
    // passes it together with --album and --autoplay and expects success.
    const Refusal cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--bus", "4"}, 2, "--bus '4': expected 0, 1, 2 or 3"},
        {{"--weather", "fog"}, 2, "--weather 'fog'"},
        {{"--time", "dusk"}, 2, "--time 'dusk'"},
        {{"--rides", "0"}, 2, "--rides '0'"},
        {{"--rides", "-1"}, 2, "--rides '-1'"},
        {{"--album"}, 2, "add --autoplay"},
        {{"--ride-limit", "4"}, 2, "--ride-limit '4': expected 0, 1, 2, 3 or 5"},
        {{"--lang", "fr"}, 2, "--lang 'fr'"},
        {{"--window", "big"}, 2, "--window 'big'"},
        {{"--renderer", "vulkan"}, 2, "--renderer 'vulkan': expected auto, software or opengl"},
        {{"--fit", "crop"}, 2, "--fit 'crop': expected keep or stretch"},
        {{"--server", "ftp://127.0.0.1"}, 2, "expected an http:// or https:// address"},
        {{"--fast"}, 2, "needs --headless"},
        {{"--gate-tour"}, 2, "add --autoplay"},
        {{"--fingers"}, 2, "add --autoplay"},
        {{"--headless", "--draw-every-frame"}, 2, "--draw-every-frame goes with --fast"},
        {{"--question-tour"}, 2, "add --autoplay"},
        {{"--rides"}, 2, "--rides needs a value"},
        {{"--log-level", "loud"}, 2, "--log-level 'loud': expected debug, info, warning or error"},
        {{"--headless=yes"}, 2, "--headless takes no value"},
        {{"--headless", "--assets", "/nonexistent/tree"}, 1, "no asset tree at /nonexistent/tree/"},
    };
    TempDir dir;
    for (const Refusal& c : cases) {
        // The program comes first because Process spawns argv[0].
        std::vector<std::string> argv{BUSRIDE_GAME};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::optional<int> code;
        {
            // The inner block ends the process before its output is read: the destructor stops and
            // reaps a game still running after the 20 seconds. Both files are truncated at each
            // start, so the cases can share one folder.
            Process game(argv, dir.path() / "out", dir.path() / "err");
            ASSERT_TRUE(game.started());
            code = game.wait(std::chrono::seconds(20));
        }
        const std::vector<std::string> lines = linesOf(readFile(dir.path() / "err"));
        // A game that ran out of time leaves code empty, which equals no number, so a hang fails
        // here too.
        EXPECT_EQ(code, c.code) << c.args.front();
        // An ASSERT, since lines[0] is read next; a failure ends the whole test, and the cases
        // after it do not run.
        ASSERT_EQ(lines.size(), 1u) << c.args.front();
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].rfind("busride: ", 0), 0u) << lines[0];
    }
}

TEST(CommandLine, HelpListsEveryOptionAndEndsWithZero) {
    TempDir dir;
    std::optional<int> code;
    {
        Process game({BUSRIDE_GAME, "--help"}, dir.path() / "out", dir.path() / "err");
        code = game.wait(std::chrono::seconds(20));
    }
    EXPECT_EQ(code, 0);
    const std::string help = readFile(dir.path() / "out");
    // This list is kept by hand: a new option is covered once its name is added here.
    for (const char* option : {"--assets",        "--data-dir",    "--server",
                               "--content",       "--policy",      "--lang",
                               "--headless",      "--fast",        "--autoplay",
                               "--rides",         "--bus",         "--weather",
                               "--time",          "--screenshots", "--window",
                               "--fullscreen",    "--mute",        "--no-parental-gate",
                               "--gate-tour",     "--fingers",     "--log-level",
                               "--version",       "--fit",         "--draw-every-frame",
                               "--frame-report",  "--ride-limit",  "--album",
                               "--question-tour", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The help also explains the exit codes; this pins the text for code 4.
    EXPECT_NE(help.find("4 the game ended before the autoplay's rides were done"),
              std::string::npos);
}

TEST(CommandLine, VersionNamesTheProgramAndTheBuildsVersion) {
    TempDir dir;
    std::optional<int> code;
    {
        Process game({BUSRIDE_GAME, "--version"}, dir.path() / "out", dir.path() / "err");
        code = game.wait(std::chrono::seconds(20));
    }
    EXPECT_EQ(code, 0);
    // Compares the whole of stdout, so a further line or a lost newline would fail it.
    EXPECT_EQ(readFile(dir.path() / "out"), std::string("busride ") + BUSRIDE_VERSION + "\n");
}

}  // namespace
}  // namespace e2e
