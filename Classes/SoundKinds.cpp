/*
 * Looks up one stored flag per kind of sound, where a key never written counts as on; for voices
 * and effects a false sound switch decides before the store is read.
 */
#include "SoundKinds.h"

#include "SettingsKeys.h"
#include "Util.h"
#include "engine/store/SettingsStore.h"

namespace {

bool kindOn(const char* key) {
    return eng::SettingsStore::shared().getBoolForKey(key, true);
}

}  // namespace

bool SoundKinds::music() {
    return kindOn(SettingsKeys::kMusicOn);
}

bool SoundKinds::voices() {
    return Util::getInstance()->soundEnabled && kindOn(SettingsKeys::kVoicesOn);
}

bool SoundKinds::effects() {
    return Util::getInstance()->soundEnabled && kindOn(SettingsKeys::kEffectsOn);
}
