// The host bridge of desktop builds. Web, video and store pages open in the user's
// browser through an opener program (xdg-open unless $ENG_URL_OPENER or setOpenerProgram
// names another) started with an argument vector, never a shell, and only for http and
// https addresses; a page counts as opened when the opener started. Openers are reaped by
// a thread the bridge owns (joined when it goes). Network state comes from the system's interfaces;
// package id and version code from the build (ENG_PACKAGE_ID, ENG_VERSION_CODE) unless set at run
// time. Depends on engine/base (Log), POSIX. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/BrowserHostBridge.h"
#include "engine/platform/ChildReaper.h"

namespace eng {

class DesktopHostBridge : public BrowserHostBridge {
  public:
    // One address of one network interface, as the system lists it.
    struct NetInterface {
        std::string name;
        unsigned flags = 0;  // IFF_* bits
        int family = 0;      // AF_INET, AF_INET6, AF_PACKET, ...
        bool wireless = false;
    };
    struct NetworkState {
        bool connected = false;
        bool wifi = false;
    };

    DesktopHostBridge();

    bool isWifiConnected() override;
    bool isNetworkConnected() override;
    int getVersionCode(int fallback) override;
    std::string getPackageID() override;

    void setPackageID(std::string packageId) { packageId_ = std::move(packageId); }
    void setVersionCode(int versionCode) { versionCode_ = versionCode; }
    // A program name looked up in PATH, or a path.
    void setOpenerProgram(std::string program) { opener_ = std::move(program); }
    const std::string& openerProgram() const { return opener_; }

    // Starts the opener with the address as its one argument and returns at once; false
    // (with a log line) when the address is not http/https or the opener cannot start.
    bool openUrl(const std::string& url) override;
    // Openers started and not finished yet.
    std::size_t runningOpeners() const { return reaper_.pendingCount(); }

    static bool isWebAddress(std::string_view url);
    // Connected: an interface other than loopback that is up and running with an IP
    // address; wifi: such an interface that is wireless.
    static NetworkState networkStateOf(const std::vector<NetInterface>& interfaces);
    static std::vector<NetInterface> systemInterfaces();

  private:
    std::string packageId_;
    int versionCode_;
    std::string opener_;
    // Last, so that it is joined before the rest goes.
    ChildReaper reaper_;
};

}  // namespace eng
