#include "engine/action/ColorActions.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

namespace {
// Eased progress may leave 0..1; the channel stays in 0..255.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, float t) {
    if (t == 1.0f) return to;
    const float v = std::clamp(from + (float(to) - float(from)) * t, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(v + 0.5f);  // rounds half up; v is never negative
}
}  // namespace

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(mix(from_, to_, t));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_)
        target_->setColor({mix(from_.r, to_.r, t), mix(from_.g, to_.g, t), mix(from_.b, to_.b, t)});
}

}  // namespace eng
