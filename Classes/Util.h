// The player state every scene shares for the life of the process: settings loaded from
// the settings store, the ride chosen in the selection scene, the values of the server's
// init data, the open toast box, the cross-promotion popup rotation, and the calls into
// the host activity (through eng::HostBridge, behind ParentalGate). Scenes read and
// write the members directly. Depends on engine/store, engine/platform, ParentalGate.
// Main thread only; no locking.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EventInfo.h"
#include "GAME_INFO.h"
#include "MoreInfo.h"
#include "PopupInfo.h"
#include "YoutubeInfo.h"

class ToastBox;

class Util {
  public:
    // Created (constructed, then init) on first use; never destroyed while the game runs.
    static Util* getInstance();
    // Tests only: forgets the instance so the next getInstance() loads the settings again.
    static void resetInstance();

    Util();
    ~Util();
    Util(const Util&) = delete;
    Util& operator=(const Util&) = delete;

    // Loads the settings members; run by the constructor.
    void init();

    // --- cross-promotion popup rotation (settings keys "popup_index",
    // "interval_popup_time", "popup_setting_time"; times are server milliseconds held in
    // single precision) ---
    // Restarts the rotation when the server's popup configuration has a new time stamp.
    void savePopupInfo();
    // Whether popupPeriod hours have passed since the last popup was shown.
    bool isTimeToShowPopup();
    // Stores the next popup to show; an index outside popupList wraps to 0.
    void setPopupIndex(int index);
    // -1 until the rotation has started.
    int getPopupIndex();

    // "korean" or "english", for requests, reports and web pages.
    std::string getLanguage();
    std::string getOS();
    // The local file name of a downloaded picture: the part of the URL from the last '/'
    // before its first ".png", query string included. Empty when the URL has no such part
    // or when the name could reach outside the writable directory.
    std::string getImageName(const std::string& url);

    // --- host activity (eng::HostBridge::shared()) ---
    bool isWifiConnected();     // false when the host cannot tell
    bool isNetWorkConnected();  // true when the host cannot tell
    // The installed version code; when the host cannot tell, the largest int, so that an
    // unknown version never forces an update the host could not perform.
    int getVersionCode();
    std::string getPackageID();  // empty when the host cannot tell
    // Every call that leaves the game for a page, a store or a video goes through the
    // grown-ups' gate (ParentalGate) first and returns at once; the page is asked for once
    // the gate has been passed. `outcome` runs once the gate has gone: true when the host
    // reported the page really open, false after a close or a wrong answer, or when
    // nothing opened (so a caller that waits for the user to come back knows not to).
    using PageOutcome = std::function<void(bool opened)>;
    void move_app(std::string target, PageOutcome outcome = {});
    void openNativeWebView(std::string address, PageOutcome outcome = {});
    void moveEventWebView(std::string address, PageOutcome outcome = {});
    void moveYoutube(std::string address, PageOutcome outcome = {});
    // Opens the app's own store page through the gate, then, whether or not it was passed
    // and the host could open the page, flushes the settings and asks the scene manager to
    // end the app.
    void updateApp();

    // --- members, in the order scenes know them ---
    GAME_INFO gameInfo;
    int selectedBus = 0;      // 0 red, 1 green, 2 blue, 3 yellow
    int selectedTime = 0;     // 0 day, 1 night
    int selectedWeather = 0;  // 0 sunny, 1 rain, 2 snow
    bool gameAutoPlay = false;
    bool soundEnabled = true;
    int gameCategory = 0;
    int gameIndex = 0;
    // The toast box that is open; cleared by the box when it closes or is destroyed.
    ToastBox* openToastBox = nullptr;
    std::vector<PopupInfo> popupList;
    std::vector<EventInfo> eventList;  // the first entry is the next event to show
    int serverVersionCode = 0;
    int serviceActive = 0;
    YoutubeInfo youtubeInfo;
    MoreInfo moreInfo;
    int popupPeriod = 0;  // hours
    // Held at full precision: a float's steps are about 131 s at today's server times and 2
    // at today's dates, so neighbouring days would compare equal.
    double serverTime = 0.0;        // milliseconds
    double popupSettingTime = 0.0;  // the first non-zero fix_date of an answer
    // Stored from the init data; nothing in the game reads them.
    int reviewPeriod = 0;
    std::string serverLanguage;
    int useBanner = 0;
    int useInterstitial = 0;

    static Util* s_player;
};

// The shared instance, for scene code that reads and writes it on every other line.
inline Util& util() {
    return *Util::getInstance();
}
