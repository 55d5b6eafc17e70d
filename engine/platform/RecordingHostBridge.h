// A host bridge for tests: answers from values the test sets and records every call as
// one line, e.g. "isNetworkConnected", "getVersionCode 0", "moveAppStore com.example.app".
// Until set, it answers like a host that lacks every method (wifi off, network on, the
// fallback version code, an empty package id). Depends on HostBridge. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HostBridge.h"

namespace eng {

class RecordingHostBridge : public HostBridge {
  public:
    bool isWifiConnected() override;
    bool isNetworkConnected() override;
    int getVersionCode(int fallback) override;
    std::string getPackageID() override;
    void showWebView(const std::string& url) override;
    void moveWebView(const std::string& url) override;
    void moveAppStore(const std::string& storeId) override;
    void moveYoutube(const std::string& url) override;
    void forceUpdateApp() override;

    void setWifiConnected(bool on) { wifi_ = on; }
    void setNetworkConnected(bool on) { network_ = on; }
    void setVersionCode(std::optional<int> code) { versionCode_ = code; }
    void setPackageID(std::string id) { packageId_ = std::move(id); }

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

  private:
    void record(std::string line) { calls_.push_back(std::move(line)); }

    bool wifi_ = false;
    bool network_ = true;
    std::optional<int> versionCode_;
    std::string packageId_;
    std::vector<std::string> calls_;
};

}  // namespace eng
