#include "engine/platform/RecordingHostBridge.h"

namespace eng {

bool RecordingHostBridge::isWifiConnected() {
    record("isWifiConnected");
    return wifi_;
}

bool RecordingHostBridge::isNetworkConnected() {
    record("isNetworkConnected");
    return network_;
}

int RecordingHostBridge::getVersionCode(int fallback) {
    record("getVersionCode " + std::to_string(fallback));
    return versionCode_.value_or(fallback);
}

std::string RecordingHostBridge::getPackageID() {
    record("getPackageID");
    return packageId_;
}

void RecordingHostBridge::showWebView(const std::string& url) {
    record("showWebView " + url);
}

void RecordingHostBridge::moveWebView(const std::string& url) {
    record("moveWebView " + url);
}

void RecordingHostBridge::moveAppStore(const std::string& storeId) {
    record("moveAppStore " + storeId);
}

void RecordingHostBridge::moveYoutube(const std::string& url) {
    record("moveYoutube " + url);
}

void RecordingHostBridge::forceUpdateApp() {
    record("forceUpdateApp");
}

}  // namespace eng
