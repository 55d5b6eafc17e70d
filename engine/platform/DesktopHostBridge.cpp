/*
 * Opens web addresses by starting a separate opener program, and answers network questions from a
 * fresh list of the system's interfaces. openUrl() checks the scheme, spawns the program and
 * passes its pid to the reaper, so the caller does not wait for it. The two connection queries
 * share networkStateOf(), which works on a plain list and makes no system call itself.
 */
#include "engine/platform/DesktopHostBridge.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

extern char** environ;

namespace eng {

namespace {

std::string defaultOpener() {
    const char* env = std::getenv("ENG_URL_OPENER");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : "xdg-open";
}

}  // namespace

DesktopHostBridge::DesktopHostBridge()
    : packageId_(ENG_PACKAGE_ID), versionCode_(ENG_VERSION_CODE), opener_(defaultOpener()) {}

bool DesktopHostBridge::isWifiConnected() {
    return networkStateOf(systemInterfaces()).wifi;
}

bool DesktopHostBridge::isNetworkConnected() {
    return networkStateOf(systemInterfaces()).connected;
}

int DesktopHostBridge::getVersionCode(int) {
    return versionCode_;
}

std::string DesktopHostBridge::getPackageID() {
    return packageId_;
}

bool DesktopHostBridge::isWebAddress(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme;
    for (char c : url.substr(0, colon))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && url.substr(colon + 1, 2) == "//";
}

bool DesktopHostBridge::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        logWarning(
            "DesktopHostBridge: refused to open \"%s\": only http and https addresses are opened",
            url.c_str());
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // keep the engine's sockets and files
    // argv takes pointers to writable chars, so both strings are copied into locals that outlive
    // the spawn call.
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, which is why the log line below uses rc and not errno.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        logError("DesktopHostBridge: cannot start %s: %s", program.c_str(), std::strerror(rc));
        return false;
    }
    reaper_.watch(pid);
    return notePageOpened(true);
}

DesktopHostBridge::NetworkState DesktopHostBridge::networkStateOf(
    const std::vector<NetInterface>& interfaces) {
    NetworkState state;
    for (const auto& i : interfaces) {
        const bool live =
            (i.flags & IFF_UP) && (i.flags & IFF_RUNNING) && !(i.flags & IFF_LOOPBACK);
        if (!live || (i.family != AF_INET && i.family != AF_INET6)) continue;
        state.connected = true;
        // Wireless is only ever added: a live wired interface later in the list does not clear it.
        // An interface listed solely with a link-layer address was skipped above and counts for
        // neither flag.
        state.wifi = state.wifi || i.wireless;
    }
    return state;
}

std::vector<DesktopHostBridge::NetInterface> DesktopHostBridge::systemInterfaces() {
    std::vector<NetInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        NetInterface i;
        i.name = a->ifa_name ? a->ifa_name : "";
        i.flags = a->ifa_flags;
        // An interface may be listed without an address; family 0 then makes networkStateOf() skip
        // it.
        i.family = a->ifa_addr ? a->ifa_addr->sa_family : 0;
        std::error_code ec;
        // The overload taking ec reports a failed lookup as false where the other would throw.
        i.wireless = !i.name.empty() &&
                     std::filesystem::exists("/sys/class/net/" + i.name + "/wireless", ec);
        out.push_back(std::move(i));
    }
    ::freeifaddrs(list);
    return out;
}

}  // namespace eng
