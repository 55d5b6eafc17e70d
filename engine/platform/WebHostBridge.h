// The host bridge of the browser build. Web, video and store pages open in a new tab,
// and only http and https addresses (the page parses them as the browser would); the
// network state is the browser's (online, and wifi only where the browser tells the
// connection's type); package id and version code come from the build (ENG_PACKAGE_ID,
// ENG_VERSION_CODE). Every page opened is logged ("web host: opened URL").
// Depends on emscripten. Emscripten builds only; main thread only.
#pragma once

#include <string>

#include "engine/platform/BrowserHostBridge.h"

namespace eng {

class WebHostBridge : public BrowserHostBridge {
  public:
    bool isWifiConnected() override;
    bool isNetworkConnected() override;
    int getVersionCode(int fallback) override;
    std::string getPackageID() override;

    // A new tab with the address; false (and a log line) when it is not http/https or the
    // browser refused to open it (a blocked pop-up).
    bool openUrl(const std::string& url) override;
};

}  // namespace eng
