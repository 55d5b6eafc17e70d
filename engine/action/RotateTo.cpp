#include "engine/action/RotateTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Brings the turn within -180..180: from 350 to 10 the difference is -340, which becomes +20.
    float diff = std::fmod(end_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // Sets end_ itself, as start_ + diff_ may differ by whole turns.
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

}  // namespace eng
