// The page calls of host bridges that hand every page to a browser (the desktop's opener
// program, a new tab of the page): web views, event pages and the video channel open their
// address, the store opens its search page for an id, the update the store page of the
// package. Subclasses say how an address is opened and whether it was. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/HostBridge.h"

namespace eng {

class BrowserHostBridge : public HostBridge {
  public:
    bool showWebView(const std::string& url) override { return openUrl(url); }
    bool moveWebView(const std::string& url) override { return openUrl(url); }
    // The store's search page for the id (see setStoreSearchUrl).
    bool moveAppStore(const std::string& storeId) override;
    bool moveYoutube(const std::string& url) override { return openUrl(url); }
    // The store page of getPackageID().
    bool forceUpdateApp() override { return moveAppStore(getPackageID()); }

    // The address a store id is appended to, percent-encoded.
    void setStoreSearchUrl(std::string prefix) { storeSearchUrl_ = std::move(prefix); }
    const std::string& storeSearchUrl() const { return storeSearchUrl_; }

    // Opens the address; false (with a log line) when it is not http/https or could not be
    // opened.
    virtual bool openUrl(const std::string& url) = 0;

    // Every byte but letters, digits and -._~ as %XX.
    static std::string percentEncoded(std::string_view text);

  private:
    std::string storeSearchUrl_ = "https://apps.example.org/search?q=";
};

}  // namespace eng
