// busride-server: the development RPC and content server. Prints
// "listening on http://HOST:PORT" on stdout once it accepts connections; logs to stderr.
// Exit codes: 0 after SIGINT/SIGTERM, 1 when it cannot start, 2 for a bad command line or
// configuration.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "server/DevServer.h"

int main(int argc, char** argv) {
    using namespace devserver;
    const std::string program = "busride-server";
    std::string error;
    const auto options =
        ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(),
                     ServerOptions::usage(program).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServerOptions::usage(program).c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(ServerOptions::versionText(program).c_str(), stdout);
        return 0;
    }
    eng::Log::setLevel(options->logLevel);

    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::optional<ServerConfig> config;
    try {
        config = ServerConfig::load(options->configPath);
    } catch (const ConfigError& e) {
        std::fprintf(stderr, "%s: bad configuration: %s\n", program.c_str(), e.what());
        return 2;
    }
    try {
        DevServer server(std::move(*config), *options);
        server.start();
        std::printf("listening on %s\n", server.baseUrl().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "stopping on signal %d\n", signal);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
        return 1;
    }
    return 0;
}
