#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace eng {

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Movement made by others since the last frame is kept (moves add up).
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const Vec2 p = t == 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

}  // namespace eng
