#include "engine/platform/WebHostBridge.h"

#include <emscripten.h>

#include "engine/base/Log.h"

namespace eng {

namespace {

// 1 opened, 0 refused by the browser, -1 not an http/https address.
// clang-format off
EM_JS(int, eng_web_open, (const char* address), {
    var text = UTF8ToString(address);
    var url;
    try {
        url = new URL(text);
    } catch (e) {
        return -1;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return -1;
    var tab = window.open(url.href, '_blank');
    if (!tab) return 0;
    tab.opener = null;  // the page opened knows nothing of the game
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, eng_web_online, (), { return navigator.onLine ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(int, eng_web_wifi, (), {
    var c = navigator.connection;
    return c && c.type === 'wifi' ? 1 : 0;
});
// clang-format on

}  // namespace

bool WebHostBridge::isWifiConnected() {
    return eng_web_wifi() != 0;
}

bool WebHostBridge::isNetworkConnected() {
    return eng_web_online() != 0;
}

int WebHostBridge::getVersionCode(int) {
    return ENG_VERSION_CODE;
}

std::string WebHostBridge::getPackageID() {
    return ENG_PACKAGE_ID;
}

bool WebHostBridge::openUrl(const std::string& url) {
    const int r = eng_web_open(url.c_str());
    if (r == 1) {
        log("web host: opened %s", url.c_str());
        return notePageOpened(true);
    }
    log(r < 0 ? "web host: not a web address: %s" : "web host: the browser did not open %s",
        url.c_str());
    return false;
}

}  // namespace eng
