/*
 * Looks at the running scene after each frame and, once a selection layer has a chosen bus,
 * overwrites the picks held in Util. The layer's address in appliedTo_ keeps later frames from
 * doing it again.
 */
#include "RideChoices.h"

#include "SelectCharacterScene.h"
#include "Util.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

void RideChoices::afterFrame() {
    if (!overridesAnything()) return;
    eng::Scene* running = eng::SceneManager::shared().getRunningScene();
    if (!running) return;
    auto* selection = dynamic_cast<SelectCharacterScene*>(running->getContentLayer());
    if (!selection) return;
    if (!selection->hasChosenBus()) {
        appliedTo_ = nullptr;  // a new selection (it may reuse an old one's address)
        return;
    }
    if (appliedTo_ == selection) return;
    appliedTo_ = selection;
    Util* util = Util::getInstance();
    // A choice of -1 keeps what Util already holds: bus 2, weather -1, time 0 replaces the bus and
    // the time but not the weather.
    if (bus_ >= 0) util->selectedBus = bus_;
    if (weather_ >= 0) util->selectedWeather = weather_;
    if (time_ >= 0) util->selectedTime = time_;
    static const char* const kWeather[] = {"SUNNY", "RAIN", "SNOW"};
    eng::log("busride: ride of bus %d, weather %s, time %s", util->selectedBus,
             kWeather[util->selectedWeather], util->selectedTime == 0 ? "DAY" : "NIGHT");
}
