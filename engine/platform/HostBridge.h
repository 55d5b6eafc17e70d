// What the game asks of the app's host: network state, its own package id and version
// code, and web, store and video pages opened by the host; plus the host's resume call.
// Implementations: JniHostBridge (the phone's host activity over JNI), DesktopHostBridge
// (the user's browser, the system's network state) and RecordingHostBridge (tests).
// Depends on engine/time (MainThreadQueue). Main thread only, except onHostResume.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class HostBridge {
  public:
    using ResumeHandler = std::function<void()>;

    // The bridge the game talks to; a DesktopHostBridge until another one is installed.
    static HostBridge& shared();
    // Replaces the shared bridge; null goes back to the default on next use (tests).
    static void setShared(std::unique_ptr<HostBridge> bridge);

    HostBridge();
    virtual ~HostBridge();
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;

    virtual bool isWifiConnected() = 0;
    virtual bool isNetworkConnected() = 0;
    // `fallback` when the host cannot tell.
    virtual int getVersionCode(int fallback) = 0;
    // Empty when the host cannot tell.
    virtual std::string getPackageID() = 0;
    // The page calls return whether the host opened the page: false when it could not be
    // reached, lacks the call, or found nothing to open it with. Callers that wait for the
    // user to come back (pausing the game) do so only on true.
    // A web page over the game (terms, privacy).
    virtual bool showWebView(const std::string& url) = 0;
    // An event's web page.
    virtual bool moveWebView(const std::string& url) = 0;
    // The store page of the app with this store id.
    virtual bool moveAppStore(const std::string& storeId) = 0;
    virtual bool moveYoutube(const std::string& url) = 0;
    // The app's own store page, for a forced update. Returns; ending the app is the caller's.
    virtual bool forceUpdateApp() = 0;

    // Runs on the main thread for each host resume (replaces any earlier handler).
    void setResumeHandler(ResumeHandler handler);
    // Any thread (the host calls from its own): the handler runs later on the main thread,
    // through MainThreadQueue::shared(), and not at all if this bridge is gone by then.
    void onHostResume();

    // How many pages any bridge of the process has reported open: a desktop loop takes the
    // user's return from one when its window never lost the focus to it.
    static unsigned long pagesOpened();

  protected:
    // Implementations pass every page call's result through it.
    static bool notePageOpened(bool opened);

  private:
    struct ResumeState;
    const std::shared_ptr<ResumeState> resume_;
};

}  // namespace eng
