/*
 * Answers requests to open pages, stores and videos in a headless run: each method logs what was
 * asked for, opens nothing and returns false.
 */
#include "QuietHostBridge.h"

#include "engine/base/Log.h"

bool QuietHostBridge::showWebView(const std::string& url) {
    eng::log("host: web page %s (not opened: headless)", url.c_str());
    return false;
}

bool QuietHostBridge::moveWebView(const std::string& url) {
    eng::log("host: event page %s (not opened: headless)", url.c_str());
    return false;
}

bool QuietHostBridge::moveAppStore(const std::string& storeId) {
    eng::log("host: store page of %s (not opened: headless)", storeId.c_str());
    return false;
}

bool QuietHostBridge::moveYoutube(const std::string& url) {
    eng::log("host: video channel %s (not opened: headless)", url.c_str());
    return false;
}

// Takes no store id from the caller; the log line names the app through getPackageID().
bool QuietHostBridge::forceUpdateApp() {
    eng::log("host: store page of %s for the update (not opened: headless)",
             getPackageID().c_str());
    return false;
}
