/*
 * Turns an argument list into a ServerOptions and writes the usage and version texts from the same
 * option table. commandLine() builds that table around a ServerOptions it gets by reference, and
 * each handler writes its field and returns an empty string, or the reason when it refuses the
 * value. parse() runs the table over the arguments and translates the outcome; usage() and
 * versionText() build it around a throwaway object, just for its texts.
 */
#include "server/ServerOptions.h"

#include <charconv>

#include "engine/base/CommandLine.h"
#include "engine/base/Paths.h"

#ifndef BUSRIDE_INSTALLED_DATA
// Has to stay a string literal: the default folders below are formed by placing a second literal
// next to it, which plain literal joining turns into one path.
#define BUSRIDE_INSTALLED_DATA "../share/busride"
#endif

namespace devserver {

namespace {

// Both bounds are inclusive, and out keeps its old value when the text is refused.
template <typename T>
bool parseNumber(const std::string& text, T& out, T low, T high) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // "80x"; an empty text or a leading space already fails through ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Every option, writing into o; parse and usage share it.
eng::CommandLine commandLine(ServerOptions& o, const std::string& program) {
    // A fresh object, so the help shows the built-in defaults whatever o holds by then.
    const ServerOptions d;
    eng::CommandLine line(program, BUSRIDE_VERSION);
    // The handler keeps a reference to the field itself, so the ServerOptions must outlive the
    // table. Texts are taken as given: a wrong path is not noticed here.
    const auto text = [](std::string& field) {
        return [&field](const std::string& v) {
            field = v;
            return std::string();
        };
    };
    line.option("port", "N",
                "port to listen on (default " + std::to_string(d.port) + "; 0 = any free port)",
                [&o](const std::string& v) {
                    return parseNumber(v, o.port, 0, 65535) ? std::string()
                                                            : std::string("expected 0 to 65535");
                });
    line.option("bind", "HOST", "address to bind (default " + d.bind + ")", text(o.bind));
    line.option("config", "FILE", "JSON configuration (default " + d.configPath + ")",
                text(o.configPath));
    line.option("db", "FILE", "SQLite file for the recorded reports (default " + d.dbPath + ")",
                text(o.dbPath));
    line.option("pictures", "DIR", "folder served under /pictures/ (default " + d.picturesDir + ")",
                text(o.picturesDir));
    line.option("ssl-dir", "DIR",
                "folder of ssl_version.html and ssl.zip, made if missing\n"
                "(default: a temporary folder with a demo bundle)",
                text(o.sslDir));
    line.option("web", "DIR", "the browser build's page, served at / with the asset tree",
                text(o.webDir));
    line.option("assets", "DIR",
                "asset tree served under /assets/ with --web (default " + d.assetsDir + ")",
                text(o.assetsDir));
    line.option("max-body", "N",
                "largest request body in bytes (default " + std::to_string(d.maxBodyBytes) + ")",
                [&o](const std::string& v) {
                    // The type is spelled out because the int 1 and the size_t limit would make
                    // deduction fail. 1 << 30 is the 1073741824 of the message.
                    return parseNumber<std::size_t>(v, o.maxBodyBytes, 1, std::size_t{1} << 30)
                               ? std::string()
                               : std::string("expected 1 to 1073741824 bytes");
                });
    line.option("log-level", "LEVEL",
                "debug, info (default), warning or error: the log lines\n"
                "below it are left out",
                [&o](const std::string& v) {
                    return eng::Log::parseLevel(v, o.logLevel)
                               ? std::string()
                               : std::string("expected debug, info, warning or error");
                });
    return line;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions options;
    // Declared after options, whose fields its handlers write to.
    eng::CommandLine line = commandLine(options, "busride-server");
    // A refusal drops options, even if earlier arguments were already stored in it. Help and
    // version still return a value, so the caller must test those flags before starting anything.
    switch (line.parse(args)) {
        case eng::CommandLine::Result::Refused:
            error = line.error();
            return std::nullopt;
        case eng::CommandLine::Result::Help:
            options.help = true;
            break;
        case eng::CommandLine::Result::Version:
            options.version = true;
            break;
        case eng::CommandLine::Result::Run:
            break;
    }
    return options;
}

std::string ServerOptions::defaultConfigPath() {
    return eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/server/config.json",
                                       "server/demo/config.json");
}

std::string ServerOptions::defaultPicturesDir() {
    return eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/assets/server", "assets/server");
}

std::string ServerOptions::defaultAssetsDir() {
    return eng::Paths::besideProgramOr(BUSRIDE_INSTALLED_DATA "/assets", "assets");
}

std::string ServerOptions::usage(const std::string& program) {
    ServerOptions o;
    return commandLine(o, program).usage();
}

std::string ServerOptions::versionText(const std::string& program) {
    ServerOptions o;
    return commandLine(o, program).versionText();
}

}  // namespace devserver
