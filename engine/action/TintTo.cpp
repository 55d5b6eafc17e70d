/*
 * Mixes red, green and blue separately from the colour captured at the start, using FadeTo's
 * channel mixing so the end colour is exact.
 */
#include "engine/action/TintTo.h"

#include "engine/action/FadeTo.h"
#include "engine/scene/Node.h"

namespace eng {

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
