/*
 * Sets the target visible whatever the progress; needs a target.
 */
#include "engine/action/Show.h"

#include "engine/scene/Node.h"

namespace eng {

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

}  // namespace eng
