/*
 * Drives child actions from a parent's clock. Sequence, Spawn and Repeat turn their progress back
 * into seconds, derive each child's local progress from that, and use flags so that stop reaches
 * only children still running. RepeatForever has no length of its own and steps its child with dt
 * instead. A child's update may stop the parent, so target_ is tested again before more state is
 * touched.
 */
#include "engine/action/CompositeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {

float totalDuration(std::vector<RefPtr<FiniteTimeAction>>& parts) {
    std::erase(parts, nullptr);
    double total = 0;
    for (auto& p : parts) total += p->duration();
    return static_cast<float>(total);
}

std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& parts) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(parts.size());
    for (auto& p : parts) out.push_back(p->cloneFinite());
    return out;
}

}  // namespace

// The base is initialised first, so totalDuration has already dropped the nulls when parts is
// moved into parts_. Parts of 1, 2 and 0.5 seconds get the starts 0, 1 and 3.
Sequence::Sequence(Parts parts) : ActionInterval(totalDuration(parts)), parts_(std::move(parts)) {
    double at = 0;
    for (auto& p : parts_) {
        starts_.push_back(at);
        at += p->duration();
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Earlier parts were stopped as they finished and later ones never started, so only the
    // current part can need it.
    if (currentStarted_ && current_ < parts_.size()) parts_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * duration_;
    while (current_ < parts_.size() && target_) {
        FiniteTimeAction* part = parts_[current_].get();
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double start = starts_[current_];
        const double d = part->duration();
        // atEnd finishes the remaining parts even if rounding leaves now just short of the last
        // end. With parts of 1 and 2 seconds, t = 0.5 is now = 1.5: the first part finishes and
        // the second gets 0.25.
        if (atEnd || now >= start + d) {
            part->update(1.0f);
            // The part may have stopped the whole sequence (stopAllActions in a call).
            if (!target_) return;
            part->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        part->update(d > 0 ? static_cast<float>((now - start) / d) : 1.0f);
        return;
    }
}

RefPtr<Action> Sequence::clone() const {
    return create(cloneAll(parts_));
}

void Sequence::prefetchParts(int depth) const {
    prefetchPart(current_ < parts_.size() ? parts_[current_].get() : nullptr, depth);
}

namespace {

float longestDuration(std::vector<RefPtr<FiniteTimeAction>>& parts) {
    std::erase(parts, nullptr);
    float longest = 0;
    for (auto& p : parts) longest = std::max(longest, p->duration());
    return longest;
}

}  // namespace

Spawn::Spawn(Parts parts) : ActionInterval(longestDuration(parts)) {
    count_ = parts.size();
    // Sized before begin() is taken: begin() picks its buffer by count_, and a later resize would
    // leave the pointer dangling.
    if (count_ > kFew) many_.resize(count_);
    Part* out = begin();
    for (auto& p : parts) {
        out->duration = p->duration();
        out->action = std::move(p);
        ++out;
    }
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part* p = begin(); p != end(); ++p) {
        p->finished = false;
        p->action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (Part* p = begin(); p != end(); ++p)
        if (!p->finished) p->action->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * duration_;
    for (Part* p = begin(); p != end(); ++p) {
        if (p->finished) continue;
        const double d = p->duration;
        // An instant part has d = 0 and gets 1 without a division. With parts of 1 and 4 seconds,
        // t = 0.5 is now = 2: the short part gets 1 and is stopped, the long one gets 0.5.
        const float local = atEnd || d <= 0 || now >= d ? 1.0f : static_cast<float>(now / d);
        p->action->update(local);
        if (!target_) return;  // a part stopped the whole spawn
        if (local >= 1.0f) {
            // Set before the call, so a Spawn::stop reached from inside it would not stop this
            // part twice.
            p->finished = true;
            p->action->stop();
        }
    }
}

RefPtr<Action> Spawn::clone() const {
    Parts copies;
    for (const Part* p = begin(); p != end(); ++p) copies.push_back(p->action->cloneFinite());
    return create(std::move(copies));
}

void Spawn::prefetchParts(int depth) const {
    for (const Part* p = begin(); p != end(); ++p) prefetchPart(p->action.get(), depth);
}

// The duration is read before the action is moved, as the base comes first. A null action gives
// times_ = 0, which makes update return before it uses inner_.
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
    // With d = 1 and times_ = 3, t = 0.5 is now = 1.5 and due = 1: one run finishes and the next
    // gets 0.5. Zero-length contents make due equal times_, so the division by d below is not
    // reached.
    while (done_ < times_ && target_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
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
        // Read before the restart begins a new run. A 1 second run at elapsed 1.25 leaves 0.25 for
        // the next.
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
