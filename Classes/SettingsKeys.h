// Every key the game keeps in the engine's settings store, with what its value means. Each
// read passes its own default where it reads, as the defaults differ on purpose (the
// language reads -1 where the first start must be told apart, 0 in the scenes, 1 where the
// request language is chosen). Depends on engine/base. Pure: any thread.
#pragma once

#include <string>

#include "engine/base/StringFormat.h"

namespace SettingsKeys {

// int: 1 Korean texts and voices, 0 English, -1 (unset) not decided yet. Written on the
// first start from the device language and by the main menu's language switch.
inline constexpr const char* kIsKorean = "is_korean";
// bool, default true: the sound switch, loaded into Util::soundEnabled.
inline constexpr const char* kIsBackSound = "isBackSound";
// bool, default false: loaded into Util::gameAutoPlay, which the bus game consults when a
// ride ends.
inline constexpr const char* kIsGameAutoPlay = "isGameAutoPlay";
// bool, default false: the terms and the privacy policy were accepted (consent scene).
inline constexpr const char* kIsCheckPrivacy = "isCheckPrivacy";
// int, default -1: index in Util::popupList of the next cross-promotion popup.
inline constexpr const char* kPopupIndex = "popup_index";
// double, default 0: server time (ms) at which the last cross-promotion popup was shown.
inline constexpr const char* kIntervalPopupTime = "interval_popup_time";
// double: the popup configuration time last seen (-1 in the first read of
// Util::savePopupInfo, 0 otherwise).
inline constexpr const char* kPopupSettingTime = "popup_setting_time";
// string, default "0": the version of the certificate bundle in the writable folder.
inline constexpr const char* kCurrentSslVersion = "current_ssl_version";
// bool, default true: pages, stores and videos open only once a grown-up has answered the
// gate (ParentalGate); false for a build that ships without it.
inline constexpr const char* kParentalGate = "parental_gate";
// bool, default true: with no usable answer from the server the main menu's network notice
// leads on to the menu and the child plays (OfflinePlay); false: the notice ends the app.
inline constexpr const char* kOfflinePlay = "offline_play";

// The grown-ups' panel (GrownUpsPopup). bool, default true each: music (the background
// tunes), voices (narrations, spoken card names, the buses' and passengers' voices) and
// effects (buttons, horn, engine, weather, toys). Read where each sound starts, under the
// sound switch kIsBackSound, which still silences every voice and effect.
inline constexpr const char* kMusicOn = "music_on";
inline constexpr const char* kVoicesOn = "voices_on";
inline constexpr const char* kEffectsOn = "effects_on";
// int, default 0: rides a day before the ending leads to the sleeping bus (RideLimit): 0
// off, else 1, 2, 3 or 5.
inline constexpr const char* kRideLimit = "ride_limit";
// int, default 0: rides ended on the day kRidesDay ("YYYY-MM-DD", local time).
inline constexpr const char* kRidesToday = "rides_today";
inline constexpr const char* kRidesDay = "rides_day";
// int, default 0: cards kept in the card album (CardAlbum); entry i is albumCard(i).
inline constexpr const char* kAlbumSize = "album_size";

// double, default 0: the server time (ms) before which the event popup of one event (its
// table key and fixed date) stays away.
inline std::string eventWakeTime(const std::string& tblKey, double fixDate) {
    return eng::format("event_%s_%f", tblKey.c_str(), fixDate);
}
// string: card i of the album, oldest first, as "bus|card picture|YYYY-MM-DD".
inline std::string albumCard(int index) {
    return eng::format("album_%d", index);
}
// bool, true once the picture of that file name has been downloaded: the key is the
// picture's file name itself (Util::getImageName).

}  // namespace SettingsKeys
