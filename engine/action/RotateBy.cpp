/*
 * Adds a share of the angle to the rotation captured at the start, so rotation set by others
 * meanwhile is overwritten.
 */
#include "engine/action/RotateBy.h"

#include "engine/scene/Node.h"

namespace eng {

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? start_ + delta_ : start_ + delta_ * t);
}

}  // namespace eng
