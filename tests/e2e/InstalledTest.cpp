// An installed copy: `cmake --install` of this build into a scratch prefix. The installed
// programs find everything in the installed tree (the server's defaults, the game's asset
// tree), carry no path of the tree they were built in, and play a ride together.
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace e2e {
namespace {

TEST(Installed, ProgramsUseTheInstalledTreeCarryNoBuildPathAndPlayARide) {
    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    {
        Process install(
            {BUSRIDE_CMAKE, "--install", BUSRIDE_BINARY_DIR, "--prefix", prefix.string()},
            dir.path() / "install.out", dir.path() / "install.err");
        ASSERT_EQ(install.wait(std::chrono::seconds(120)), 0)
            << readFile(dir.path() / "install.err");
    }
    const fs::path bin = fs::canonical(prefix / "bin");
    const fs::path data = fs::canonical(prefix / "share/busride");
    for (const char* program : {"busride", "busride-server"}) {
        const std::string bytes = readFile(bin / program);
        ASSERT_FALSE(bytes.empty()) << program;
        EXPECT_EQ(bytes.find(BUSRIDE_SOURCE_DIR), std::string::npos) << program;
        EXPECT_EQ(bytes.find(BUSRIDE_BINARY_DIR), std::string::npos) << program;
    }

    {
        Process help({(bin / "busride-server").string(), "--help"}, dir.path() / "help.out",
                     dir.path() / "help.err");
        ASSERT_EQ(help.wait(std::chrono::seconds(20)), 0);
    }
    const std::string help = readFile(dir.path() / "help.out");
    for (const fs::path& wanted :
         {data / "server/config.json", data / "assets/server", data / "assets"})
        EXPECT_NE(help.find("(default " + wanted.string() + ")"), std::string::npos)
            << wanted << " in\n"
            << help;

    // The server on its installed defaults (demo configuration and pictures), the game on
    // its installed asset tree.
    DevServer server(dir.path(), {(bin / "busride-server").string(), "--port", "0", "--db",
                                  (dir.path() / "reports.db").string()});
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.err");
    {
        Process game({(bin / "busride").string(), "--headless", "--fast", "--autoplay", "--bus",
                      "0", "--data-dir", (dir.path() / "data").string(), "--server", server.url()},
                     dir.path() / "game.out", dir.path() / "game.log");
        EXPECT_EQ(game.wait(std::chrono::seconds(200)), 0);
    }
    const std::string log = readFile(dir.path() / "game.log");
    EXPECT_NE(log.find("autoplay: done after 1 ride"), std::string::npos) << log;
    EXPECT_EQ(log.find(BUSRIDE_SOURCE_DIR), std::string::npos) << "a path of the build tree";
    EXPECT_EQ(log.find(": missing "), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
