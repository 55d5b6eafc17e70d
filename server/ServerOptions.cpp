#include "server/ServerOptions.h"

#include <charconv>

#include "engine/base/Paths.h"

#ifndef BUSRIDE_INSTALLED_DATA
#define BUSRIDE_INSTALLED_DATA "../share/busride"
#endif

namespace devserver {

namespace {

template <typename T>
bool parseNumber(const std::string& text, T& out, T low, T high) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument " + arg;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--port") {
            if (!parseNumber(value, options.port, 0, 65535)) {
                error = "--port expects 0 to 65535, got " + value;
                return std::nullopt;
            }
        } else if (arg == "--max-body") {
            if (!parseNumber<std::size_t>(value, options.maxBodyBytes, 1, std::size_t{1} << 30)) {
                error = "--max-body expects 1 to 1073741824 bytes, got " + value;
                return std::nullopt;
            }
        } else if (arg == "--bind") {
            options.bind = value;
        } else if (arg == "--config") {
            options.configPath = value;
        } else if (arg == "--db") {
            options.dbPath = value;
        } else if (arg == "--pictures") {
            options.picturesDir = value;
        } else if (arg == "--ssl-dir") {
            options.sslDir = value;
        } else if (arg == "--web") {
            options.webDir = value;
        } else if (arg == "--assets") {
            options.assetsDir = value;
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    return options;
}

std::string ServerOptions::defaultConfigPath() {
    return eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/server/config.json",
                                       BUSRIDE_SERVER_DEFAULT_CONFIG);
}

std::string ServerOptions::defaultPicturesDir() {
    return eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/assets/server",
                                       BUSRIDE_SERVER_DEFAULT_PICTURES);
}

std::string ServerOptions::usage(const std::string& program) {
    const ServerOptions d;
    return "usage: " + program +
           " [options]\n"
           "  --port N        port to listen on (default " +
           std::to_string(d.port) +
           "; 0 = any free port)\n"
           "  --bind HOST     address to bind (default " +
           d.bind +
           ")\n"
           "  --config FILE   JSON configuration (default " +
           d.configPath +
           ")\n"
           "  --db FILE       SQLite file for the recorded reports (default " +
           d.dbPath +
           ")\n"
           "  --pictures DIR  folder served under /pictures/ (default " +
           d.picturesDir +
           ")\n"
           "  --ssl-dir DIR   folder of ssl_version.html and ssl.zip, made if missing\n"
           "                  (default: a temporary folder with a demo bundle)\n"
           "  --web DIR       the browser build's page, served at / with the asset tree\n"
           "  --assets DIR    asset tree served under /assets/ with --web (default " +
           d.assetsDir +
           ")\n"
           "  --max-body N    largest request body in bytes (default " +
           std::to_string(d.maxBodyBytes) + ")\n";
}

}  // namespace devserver
