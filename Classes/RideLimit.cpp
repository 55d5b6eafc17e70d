/*
 * Keeps the daily limit and the ride count in the settings store, with no state of its own. The
 * count is saved beside its day, and ridesToday ignores it once that day has passed.
 */
#include "RideLimit.h"

#include <algorithm>

#include "LocalDate.h"
#include "SettingsKeys.h"
#include "engine/store/SettingsStore.h"

namespace {

eng::SettingsStore& store() {
    return eng::SettingsStore::shared();
}

// Count and day are written together; a new count beside an old day would read as 0.
void storeCount(int rides) {
    store().setIntegerForKey(SettingsKeys::kRidesToday, rides);
    store().setStringForKey(SettingsKeys::kRidesDay, LocalDate::today());
    store().flush();
}

}  // namespace

int RideLimit::limit() {
    const int rides = store().getIntegerForKey(SettingsKeys::kRideLimit, 0);
    // A value no panel could have written is no limit.
    return std::find(kChoices.begin(), kChoices.end(), rides) != kChoices.end() ? rides : 0;
}

bool RideLimit::setLimit(int rides) {
    if (std::find(kChoices.begin(), kChoices.end(), rides) == kChoices.end()) return false;
    store().setIntegerForKey(SettingsKeys::kRideLimit, rides);
    store().flush();
    return true;
}

int RideLimit::ridesToday() {
    if (store().getStringForKey(SettingsKeys::kRidesDay, "") != LocalDate::today()) return 0;
    return std::max(0, store().getIntegerForKey(SettingsKeys::kRidesToday, 0));
}

// On a new day ridesToday gives 0, so the first ride stores 1.
void RideLimit::countRide() {
    storeCount(ridesToday() + 1);
}

void RideLimit::resetToday() {
    storeCount(0);
}

// With limit 3, the third counted ride reaches it; limit 0 is never reached.
bool RideLimit::isReached() {
    const int rides = limit();
    return rides > 0 && ridesToday() >= rides;
}
