/*
 * Adds a parabolic hop to a straight move, and shifts start_ by whatever others moved the node
 * since the last update.
 */
#include "engine/action/JumpBy.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 p;
    if (t == 1.0f) {
        p = start_ + delta_;
    } else {
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        // Peaks at height_ when frac is 0.5: with two jumps, t = 0.25 is the first peak.
        const float hop = height_ * 4 * frac * (1 - frac);
        p = start_ + Vec2(delta_.x * t, delta_.y * t + hop);
    }
    target_->setPosition(p);
    previous_ = p;
}

}  // namespace eng
