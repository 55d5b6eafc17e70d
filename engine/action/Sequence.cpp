/*
 * Maps overall progress to a time and walks the parts from current_, finishing those already
 * passed and giving the next its local progress. A part is started only when reached, so it
 * captures the state its predecessors left. current_ and currentStarted_ keep the place between
 * updates.
 */
#include "engine/action/Sequence.h"

#include <algorithm>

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

// totalDuration also erases null parts, and the base is initialised before parts_, so the nulls
// are gone before the move and the loop below.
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
    // Only the part in progress needs stopping; earlier ones were stopped as they finished.
    if (currentStarted_ && current_ < parts_.size()) parts_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // The end is tested on t, since the rounded float duration could leave now just short of the
    // last part's end.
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
        // With durations 1, 0 and 2, t = 0.5 gives now = 1.5: the first two parts finish and the
        // third gets 0.25.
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

}  // namespace eng
