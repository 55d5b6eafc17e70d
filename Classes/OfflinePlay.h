// Whether the child plays on when the main menu's init request gets no usable answer: on
// (the default) unless the setting SettingsKeys::kOfflinePlay is false or the run said to
// quit when offline. On, the network notice's button leads on to the menu without the
// header's ways out and the promotions; off, it ends the app. Depends on engine/store.
// Main thread only.
#pragma once

class OfflinePlay {
  public:
    static bool on();
    // For one run (the desktop and web programs' --quit-when-offline).
    static void setQuitWhenOffline(bool quit);
};
