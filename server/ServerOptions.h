// The server's settings and their command line:
//   --port N (2021; 0 = any free port)  --bind HOST (127.0.0.1)  --config FILE (the demo
//   configuration)  --db FILE (":memory:")  --pictures DIR (the generated assets/server/)
//   --ssl-dir DIR (a private temporary folder)  --web DIR (none)  --assets DIR (the
//   generated asset tree)  --max-body BYTES (1 MiB)  --log-level LEVEL (info)  --version
//   --help. Read with eng::CommandLine: main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace devserver {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 2021;
    std::string configPath = defaultConfigPath();
    std::string dbPath = ":memory:";
    std::string picturesDir = defaultPicturesDir();
    std::string sslDir;  // empty: a temporary folder with the demo bundle
    std::string webDir;  // the browser build's page folder; empty: no page is served
    std::string assetsDir = defaultAssetsDir();  // under /assets/ with the page
    std::size_t maxBodyBytes = 1 << 20;
    std::size_t workers = 64;  // HTTP workers (not on the command line; tests use fewer)
    bool help = false;
    bool version = false;
    eng::LogLevel logLevel = eng::LogLevel::Info;

    // args exclude the program name. On a bad command line returns nothing and sets error.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    static std::string usage(const std::string& program);
    static std::string versionText(const std::string& program);
    // The demo configuration, pictures and asset tree in the data folder beside the program
    // (installed, or the build tree's, which links to the source tree), else relative to
    // the working folder: no path of the machine that built it.
    static std::string defaultConfigPath();
    static std::string defaultPicturesDir();
    static std::string defaultAssetsDir();
};

}  // namespace devserver
