#include "Language.h"

#include "SettingsKeys.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr int kUnset = -1;

}  // namespace

// The default stands for a missing or unreadable setting; a stored value other than 1 is
// English.
Language Language::current(Default whenUnset) {
    const int fallback = whenUnset == Default::Korean ? 1 : 0;
    return Language(
        eng::SettingsStore::shared().getIntegerForKey(SettingsKeys::kIsKorean, fallback) == 1);
}

// -1 stands for "not decided yet" as well, as the key's description gives.
bool Language::isStored() {
    return eng::SettingsStore::shared().getIntegerForKey(SettingsKeys::kIsKorean, kUnset) != kUnset;
}

void Language::store(bool korean) {
    auto& settings = eng::SettingsStore::shared();
    settings.setIntegerForKey(SettingsKeys::kIsKorean, korean ? 1 : 0);
    settings.flush();
}
