/*
 * Each action reads the node's state in startWithTarget and sets the value for progress t in
 * update, so startWithTarget has to run first. At t == 1 the end value is computed without
 * interpolation, which keeps float rounding out of the final state. MoveBy and JumpBy absorb
 * outside movement between updates; the other kinds overwrite it.
 */
#include "engine/action/TransformActions.h"

#include <cmath>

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
    // Shifts the origin by what others moved: with previous_.x 10 and current.x 13, start_.x grows
    // by 3.
    start_ += current - previous_;
    const Vec2 p = t == 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? end_ : start_ + (end_ - start_) * t);
}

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
        // frac runs from 0 towards 1 within each hop: with 2 jumps, t = 0.25 gives frac 0.5, where
        // hop equals height_.
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        const float hop = height_ * 4 * frac * (1 - frac);
        p = start_ + Vec2(delta_.x * t, delta_.y * t + hop);
    }
    target_->setPosition(p);
    previous_ = p;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The offset can only be computed once the base has read start_.
    delta_ = end_ - start_;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Uses the constructor's factors, so a restart multiplies the scale of that moment.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    float diff = std::fmod(end_ - start_, 360.0f);
    // Folds the turn into -180..180: from 350 to 10, fmod gives -340, which becomes 20.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? start_ + delta_ : start_ + delta_ * t);
}

}  // namespace eng
