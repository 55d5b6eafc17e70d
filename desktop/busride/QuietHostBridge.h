// The host bridge of headless runs: the desktop bridge's network state, package id and
// version code, but pages (web, video, store, the update) are only logged, so that an
// unattended run never starts a browser. Depends on platform/DesktopHostBridge.
// Main thread only.
#pragma once

#include <string>

#include "engine/platform/DesktopHostBridge.h"

class QuietHostBridge : public eng::DesktopHostBridge {
  public:
    void showWebView(const std::string& url) override;
    void moveWebView(const std::string& url) override;
    void moveAppStore(const std::string& storeId) override;
    void moveYoutube(const std::string& url) override;
    void forceUpdateApp() override;
};
