/*
 * One-shot actions that ignore the progress value and act on target_ as soon as update is called,
 * doing nothing without a target.
 */
#include "engine/action/InstantActions.h"

#include "engine/scene/Node.h"

namespace eng {

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void ToggleVisibility::update(float) {
    // Reads the visibility at the moment it runs, so two toggles in a row cancel out.
    if (target_) target_->setVisible(!target_->isVisible());
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw.
    if (!fn_) return;
    // Copied: the call may stop this action (and so release what holds it).
    std::function<void()> fn = fn_;
    fn();
}

void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    std::function<void(Node*)> fn = fn_;
    RefPtr<Node> keep(target_);
    fn(keep.get());
}

}  // namespace eng
