/*
 * Implements starting, stopping and stepping for actions: step() turns elapsed seconds into
 * progress capped at 1 and passes it to update().
 */
#include "engine/action/Action.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void FiniteTimeAction::step(float dt) {
    elapsed_ += dt;
    // A zero duration counts as finished at once, which also avoids dividing by zero.
    float t = duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f;
    update(t < 1.0f ? t : 1.0f);
}

RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
    RefPtr<Action> c = clone();
    return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(c.get()));
}

}  // namespace eng
