/*
 * Interpolates from the position captured at the start, so an update overwrites movement made by
 * others, unlike MoveBy.
 */
#include "engine/action/MoveTo.h"

#include "engine/scene/Node.h"

namespace eng {

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? end_ : start_ + (end_ - start_) * t);
}

}  // namespace eng
