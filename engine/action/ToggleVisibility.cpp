/*
 * Inverts the target's current visible flag on each update; without a target nothing happens.
 */
#include "engine/action/ToggleVisibility.h"

#include "engine/scene/Node.h"

namespace eng {

void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

}  // namespace eng
