/*
 * Every override first appends its line to the shared call list, then answers from a stored value.
 * The page calls add their argument, if they have one, and share one flag, which goes through
 * notePageOpened.
 */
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
    // The fallback is recorded even when a set code wins: fallback 0 with code 7 records
    // "getVersionCode 0" and returns 7.
    record("getVersionCode " + std::to_string(fallback));
    return versionCode_.value_or(fallback);
}

std::string RecordingHostBridge::getPackageID() {
    record("getPackageID");
    return packageId_;
}

bool RecordingHostBridge::showWebView(const std::string& url) {
    record("showWebView " + url);
    // The line is already recorded here, so a refused page shows up in the list too.
    return notePageOpened(opensPages_);
}

bool RecordingHostBridge::moveWebView(const std::string& url) {
    record("moveWebView " + url);
    return notePageOpened(opensPages_);
}

bool RecordingHostBridge::moveAppStore(const std::string& storeId) {
    record("moveAppStore " + storeId);
    return notePageOpened(opensPages_);
}

bool RecordingHostBridge::moveYoutube(const std::string& url) {
    record("moveYoutube " + url);
    return notePageOpened(opensPages_);
}

bool RecordingHostBridge::forceUpdateApp() {
    record("forceUpdateApp");
    return notePageOpened(opensPages_);
}

}  // namespace eng
