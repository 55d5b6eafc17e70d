/*
 * Clears the target's visibility whatever the progress; without a target, nothing happens.
 */
#include "engine/action/Hide.h"

#include "engine/scene/Node.h"

namespace eng {

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

}  // namespace eng
