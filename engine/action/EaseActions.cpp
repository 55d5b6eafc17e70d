/*
 * Reshapes the progress given to an inner action: update passes t through the chosen curve, while
 * start and stop are forwarded. The curves handle t >= 1 apart, because their formulas can miss 1
 * slightly. elasticOut and backOut go above 1 on the way, so the inner action must accept such
 * progress.
 */
#include "engine/action/EaseActions.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

namespace Easing {

float in(float t, float rate) {
    return t >= 1 ? 1 : std::pow(t, rate);
}

float out(float t, float rate) {
    return t >= 1 ? 1 : std::pow(t, 1 / rate);
}

float inOut(float t, float rate) {
    if (t >= 1) return 1;
    t *= 2;
    // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875: the halves mirror each other and
    // meet at 0.5.
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}

float exponentialIn(float t, float) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return std::pow(2.0f, 10 * (t - 1)) - 0.001f;
}

float exponentialOut(float t, float) {
    if (t >= 1) return 1;
    return 1 - std::pow(2.0f, -10 * t);
}

float backOut(float t, float) {
    if (t >= 1) return 1;
    constexpr float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

float sineIn(float t, float) {
    return t >= 1 ? 1 : 1 - std::cos(t * kPi / 2);
}

float sineOut(float t, float) {
    return t >= 1 ? 1 : std::sin(t * kPi / 2);
}

float sineInOut(float t, float) {
    return t >= 1 ? 1 : -0.5f * (std::cos(kPi * t) - 1);
}

}  // namespace Easing

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Calls update directly rather than step, so timing comes from this action's clock alone.
    if (inner_) inner_->update(curve_(t, parameter_));
}

void ActionEase::prefetchParts(int depth) const {
    prefetchPart(inner_.get(), depth);
}

}  // namespace eng
