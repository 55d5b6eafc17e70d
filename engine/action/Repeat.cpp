/*
 * Turns overall progress into a number of finished runs plus a fraction of the current one. A run
 * goes through inner_'s startWithTarget, update and stop, while done_ and innerRunning_ keep the
 * place between updates.
 */
#include "engine/action/Repeat.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action ? action->duration() * static_cast<float>(times) : 0),
      inner_(std::move(action)),
      times_(inner_ ? times : 0) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) return;
    const double d = inner_->duration();
    const double now = static_cast<double>(t) * duration_;
    // Repetitions wholly behind us (all of them at the end).
    unsigned due = t >= 1.0f || d <= 0
                       ? times_
                       : static_cast<unsigned>(std::min<double>(times_, std::floor(now / d)));
    while (done_ < times_ && target_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        // With d = 2 and three runs, t = 0.75 gives now = 4.5 and due = 2: two runs finish and the
        // third gets 0.25.
        if (done_ < due) {
            inner_->update(1.0f);
            if (!target_) return;
            inner_->stop();
            innerRunning_ = false;
            ++done_;
            continue;
        }
        inner_->update(static_cast<float>((now - done_ * d) / d));
        return;
    }
}

RefPtr<Action> Repeat::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

void Repeat::prefetchParts(int depth) const {
    prefetchPart(inner_.get(), depth);
}

}  // namespace eng
