/*
 * Gives the selection scene a callback that overwrites the chosen values in Util, or clears it
 * when nothing was chosen, so no earlier override lingers.
 */
#include "RideChoices.h"

#include "SelectCharacterScene.h"
#include "Util.h"
#include "engine/base/Log.h"

void RideChoices::install() const {
    if (!overridesAnything()) {
        SelectCharacterScene::setChoiceOverride(nullptr);
        return;
    }
    // The values are copied into the callback, which therefore outlives this object; main()
    // installs from a temporary.
    SelectCharacterScene::setChoiceOverride(
        [bus = bus_, weather = weather_, time = time_](Util& util) {
            if (bus >= 0) util.selectedBus = bus;
            if (weather >= 0) util.selectedWeather = weather;
            if (time >= 0) util.selectedTime = time;
            static const char* const kWeather[] = {"SUNNY", "RAIN", "SNOW"};
            eng::log("busride: ride of bus %d, weather %s, time %s", util.selectedBus,
                     kWeather[util.selectedWeather], util.selectedTime == 0 ? "DAY" : "NIGHT");
        });
}
