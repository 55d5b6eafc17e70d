#include "engine/action/RepeatForever.h"

#include "engine/scene/Node.h"

namespace eng {

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    inner_->step(dt);
    // Each finished run starts again with the time left over from the frame.
    while (target_ && inner_->isDone()) {
        const double over = inner_->elapsed() - inner_->duration();
        inner_->startWithTarget(target_);
        if (inner_->duration() <= 0) break;  // instant contents: once per frame
        inner_->step(static_cast<float>(over));
    }
}

RefPtr<Action> RepeatForever::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr);
}

void RepeatForever::prefetchParts(int depth) const {
    prefetchPart(inner_.get(), depth);
}

}  // namespace eng
