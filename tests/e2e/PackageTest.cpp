// The Debian package of this build (`cpack -G DEB`) unpacked into a scratch root, as dpkg
// would install it: lintian finds no error in it, its desktop entry, AppStream metadata and
// manual pages are valid, its programs find everything in the installed tree (the server's
// defaults, the game's asset tree), carry no path of the tree they were built in, and play a
// ride together.
#include <gtest/gtest.h>

#include <regex>

#include "E2eSupport.h"

namespace e2e {
namespace {

// Runs a program to its end; its exit code (nothing when it ran past the limit) and output.
struct Ran {
    std::optional<int> code;
    std::string out, err;
};
Ran runTool(const fs::path& dir, const std::string& name, const std::vector<std::string>& argv,
            std::chrono::seconds limit = std::chrono::seconds(120)) {
    Ran r;
    {
        Process p(argv, dir / (name + ".out"), dir / (name + ".err"));
        r.code = p.wait(limit);
    }
    r.out = readFile(dir / (name + ".out"));
    r.err = readFile(dir / (name + ".err"));
    return r;
}

TEST(Package, UnpackedIntoAScratchRootIsLintianCleanValidAndPlaysARide) {
    TempDir dir;
    const fs::path work = dir.path();
    const Ran pack =
        runTool(work, "cpack",
                {BUSRIDE_CPACK, "-G", "DEB", "--config", BUSRIDE_BINARY_DIR "/CPackConfig.cmake",
                 "-B", (work / "deb").string()},
                std::chrono::seconds(300));
    ASSERT_EQ(pack.code, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(work / "deb"))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << pack.out;

    // Dependencies from the linked libraries, SDL's among them.
    const Ran info =
        runTool(work, "info", {"/usr/bin/dpkg-deb", "--field", deb.string(), "Depends"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("libsdl2-2.0-0"), std::string::npos) << info.out;

    const Ran lint = runTool(work, "lintian", {"/usr/bin/lintian", deb.string()});
    EXPECT_TRUE(lint.code == 0 || lint.code == 1) << lint.err;  // 1: it has something to say
    EXPECT_EQ(std::regex_search(lint.out, std::regex("(^|\n)E: ")), false) << lint.out;

    const fs::path root = work / "root";
    const Ran unpack =
        runTool(work, "unpack", {"/usr/bin/dpkg-deb", "-x", deb.string(), root.string()});
    ASSERT_EQ(unpack.code, 0) << unpack.err;
    const fs::path usr = fs::canonical(root / "usr");
    const fs::path bin = usr / "bin", data = usr / "share/busride";

    const Ran entry = runTool(
        work, "desktop",
        {"/usr/bin/desktop-file-validate", (usr / "share/applications/busride.desktop").string()});
    EXPECT_EQ(entry.code, 0) << entry.out << entry.err;
    const Ran meta = runTool(work, "appstream",
                             {"/usr/bin/appstreamcli", "validate", "--no-net",
                              (usr / "share/metainfo/com.example.busride.metainfo.xml").string()});
    EXPECT_EQ(meta.code, 0) << meta.out << meta.err;
    for (const char* page : {"man6/busride.6.gz", "man1/busride-server.1.gz"}) {
        const Ran man = runTool(
            work, "man",
            {"/usr/bin/man", "--warnings", "-l", "-Tutf8", (usr / "share/man" / page).string()});
        EXPECT_EQ(man.code, 0) << page << man.err;
        EXPECT_EQ(man.err, "") << page;
        EXPECT_NE(man.out.find("Bus Ride"), std::string::npos) << page;  // the footer
    }

    for (const char* program : {"busride", "busride-server"}) {
        const std::string bytes = readFile(bin / program);
        ASSERT_FALSE(bytes.empty()) << program;
        EXPECT_EQ(bytes.find(BUSRIDE_SOURCE_DIR), std::string::npos) << program;
        EXPECT_EQ(bytes.find(BUSRIDE_BINARY_DIR), std::string::npos) << program;
    }
    const Ran help = runTool(work, "help", {(bin / "busride-server").string(), "--help"});
    ASSERT_EQ(help.code, 0);
    for (const fs::path& wanted :
         {data / "server/config.json", data / "assets/server", data / "assets"})
        EXPECT_NE(help.out.find("(default " + wanted.string() + ")"), std::string::npos)
            << wanted << " in\n"
            << help.out;

    // The server on its installed defaults (demo configuration and pictures), the game on
    // its installed asset tree.
    DevServer server(work, {(bin / "busride-server").string(), "--port", "0", "--db",
                            (work / "reports.db").string()});
    ASSERT_NE(server.port(), 0) << readFile(work / "server.err");
    const Ran game =
        runTool(work, "game",
                {(bin / "busride").string(), "--headless", "--fast", "--autoplay", "--bus", "0",
                 "--data-dir", (work / "data").string(), "--server", server.url()},
                std::chrono::seconds(200));
    EXPECT_EQ(game.code, 0);
    EXPECT_NE(game.err.find("autoplay: done after 1 ride"), std::string::npos) << game.err;
    EXPECT_EQ(game.err.find(BUSRIDE_SOURCE_DIR), std::string::npos) << "a path of the build tree";
    EXPECT_EQ(game.err.find(": missing "), std::string::npos) << game.err;
}

}  // namespace
}  // namespace e2e
