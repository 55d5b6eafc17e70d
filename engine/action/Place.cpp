/*
 * Sets the stored position whatever the progress; needs a target.
 */
#include "engine/action/Place.h"

#include "engine/scene/Node.h"

namespace eng {

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

}  // namespace eng
