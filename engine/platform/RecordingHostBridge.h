// A host bridge for tests: answers from values the test sets and records every call as
// one line, e.g. "isNetworkConnected", "getVersionCode 0", "moveAppStore com.example.app".
// Until set, it answers like a host that lacks every method (wifi off, network on, the
// fallback version code, an empty package id, no page opened). Depends on HostBridge. Main thread
// only.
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
    bool showWebView(const std::string& url) override;
    bool moveWebView(const std::string& url) override;
    bool moveAppStore(const std::string& storeId) override;
    bool moveYoutube(const std::string& url) override;
    bool forceUpdateApp() override;

    void setWifiConnected(bool on) { wifi_ = on; }
    void setNetworkConnected(bool on) { network_ = on; }
    void setVersionCode(std::optional<int> code) { versionCode_ = code; }
    void setPackageID(std::string id) { packageId_ = std::move(id); }
    // What every page call answers.
    void setOpensPages(bool on) { opensPages_ = on; }

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

  private:
    void record(std::string line) { calls_.push_back(std::move(line)); }

    bool wifi_ = false;
    bool network_ = true;
    std::optional<int> versionCode_;
    std::string packageId_;
    bool opensPages_ = false;
    std::vector<std::string> calls_;
};

}  // namespace eng
