// The host bridge of headless runs: the desktop bridge's network state, package id and
// version code, but pages (web, video, store, the update) are only logged and reported
// not opened, so that an unattended run never starts a browser nor waits for one. Depends on
// platform/DesktopHostBridge. Main thread only.
#pragma once

#include <string>

#include "engine/platform/DesktopHostBridge.h"

class QuietHostBridge : public eng::DesktopHostBridge {
  public:
    bool showWebView(const std::string& url) override;
    bool moveWebView(const std::string& url) override;
    bool moveAppStore(const std::string& storeId) override;
    bool moveYoutube(const std::string& url) override;
    bool forceUpdateApp() override;
};
