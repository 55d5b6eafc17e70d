/*
 * Blends opacity and colour linearly from the value read at the start to the stored goal. Both
 * actions go through mixChannel, so they share its clamping and rounding.
 */
#include "engine/action/ColorActions.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

std::uint8_t FadeTo::mixChannel(std::uint8_t from, std::uint8_t to, float t) {
    if (t == 1.0f) return to;
    // Eased progress may leave 0..1; the channel stays in 0..255.
    const float v = std::clamp(from + (float(to) - float(from)) * t, 0.0f, 255.0f);
    // From 10 to 20 at t = 0.25 gives 12.5, stored as 13.
    return static_cast<std::uint8_t>(v + 0.5f);  // rounds half up; v is never negative
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at every start, so a repeated fade begins from the opacity then current.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(mixChannel(from_, to_, t));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_)
        target_->setColor({FadeTo::mixChannel(from_.r, to_.r, t),
                           FadeTo::mixChannel(from_.g, to_.g, t),
                           FadeTo::mixChannel(from_.b, to_.b, t)});
}

}  // namespace eng
