/*
 * Passes start, stop and progress on to the inner action, bending the progress through the curve.
 * The inner action gets update() and not step(), so its own elapsed time stays at 0.
 */
#include "engine/action/ActionEase.h"

namespace eng {

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (inner_) inner_->update(curve_(t, parameter_));
}

void ActionEase::prefetchParts(int depth) const {
    prefetchPart(inner_.get(), depth);
}

}  // namespace eng
