/*
 * Interpolates both axes independently from the scale captured at the start.
 */
#include "engine/action/ScaleTo.h"

#include "engine/scene/Node.h"

namespace eng {

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The end gets its own branch because rounding in the interpolation could miss it slightly.
    if (t == 1.0f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

}  // namespace eng
