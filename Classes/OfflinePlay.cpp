/*
 * Reports offline play from a flag held for this run, reading the stored setting, true when
 * absent, only while that flag is clear.
 */
#include "OfflinePlay.h"

#include "SettingsKeys.h"
#include "engine/store/SettingsStore.h"

namespace {

bool quitWhenOffline = false;

}  // namespace

bool OfflinePlay::on() {
    return !quitWhenOffline &&
           eng::SettingsStore::shared().getBoolForKey(SettingsKeys::kOfflinePlay, true);
}

void OfflinePlay::setQuitWhenOffline(bool quit) {
    quitWhenOffline = quit;
}
