/*
 * Starts all parts together and gives each its own local progress from the shared time. A part
 * that reaches 1 is marked finished and stopped, so later updates and stop() skip it.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

namespace {

float longestDuration(std::vector<RefPtr<FiniteTimeAction>>& parts) {
    std::erase(parts, nullptr);
    float longest = 0;
    for (auto& p : parts) longest = std::max(longest, p->duration());
    return longest;
}

}  // namespace

Spawn::Spawn(Parts parts) : ActionInterval(longestDuration(parts)) {
    // Set before begin() is used, because count_ decides whether few_ or many_ holds the parts.
    count_ = parts.size();
    if (count_ > kFew) many_.resize(count_);
    Part* out = begin();
    for (auto& p : parts) {
        // The duration is read before the action is moved out of p.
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
        // With durations 1 and 4, t = 0.5 gives now = 2: the short part gets 1 and the long one
        // 0.5. Testing d <= 0 first avoids dividing by zero.
        const float local = atEnd || d <= 0 || now >= d ? 1.0f : static_cast<float>(now / d);
        p->action->update(local);
        // stop() has by then stopped this part too, as it is not yet marked finished.
        if (!target_) return;  // a part stopped the whole spawn
        if (local >= 1.0f) {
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

}  // namespace eng
