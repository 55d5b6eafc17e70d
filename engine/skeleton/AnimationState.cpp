/*
 * Runs playback on numbered tracks and keeps it apart from posing: update moves track times,
 * switches to queued entries and records events, while apply writes the current entries into a
 * skeleton. State changes post to the shared queue events_, and drain delivers it after the tracks
 * have settled, so a listener can call back in. Within update, advance splits a track's step at
 * each switch and hands every stretch to progress. Replaced animations wait in pendingResets_
 * until the next apply undoes what they keyed.
 */
#include "engine/skeleton/AnimationState.h"

#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {

// A tiny loop with a huge step would otherwise report thousands of loops in one frame.
constexpr long kMaxLoopsPerStep = 1000;
// Shorter loops count as having no length (they complete on every step).
constexpr float kShortestLoop = 1e-6f;

}  // namespace

AnimationState::AnimationState(RefPtr<SkeletonData> data) : data_(std::move(data)) {}

const Animation* AnimationState::findAnimation(const std::string& name) const {
    const Animation* a = data_->findAnimation(name);
    if (!a) logWarning("Skeleton: %s has no animation \"%s\"", data_->name.c_str(), name.c_str());
    return a;
}

// Growing the vector can move the tracks, so a Track reference must not be kept across a call with
// a higher index. The index must not be negative; callers check that first.
AnimationState::Track& AnimationState::track(int index) {
    if (std::size_t(index) >= tracks_.size()) tracks_.resize(std::size_t(index) + 1);
    return tracks_[std::size_t(index)];
}

TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || std::size_t(index) >= tracks_.size()) return nullptr;
    return tracks_[std::size_t(index)].current.get();
}

void AnimationState::post(AnimationEventType type, const RefPtr<TrackEntry>& entry) {
    events_.push_back({type, entry->trackIndex_, entry});
}

void AnimationState::drain() {
    if (draining_) return;  // the outer delivery loop picks new events up
    draining_ = true;
    while (!events_.empty()) {
        // Taken off the queue before delivery, because the listener may post further events while
        // it runs.
        AnimationEvent e = std::move(events_.front());
        events_.pop_front();
        if (listener_) {
            Listener l = listener_;  // the listener may replace itself
            l(e);
        }
    }
    draining_ = false;
}

void AnimationState::replace(int index, RefPtr<TrackEntry> next) {
    Track& t = track(index);
    if (RefPtr<TrackEntry> old = t.current) {
        old->active_ = false;
        // Only noted here, as no skeleton is at hand; the next apply puts the keyed properties
        // back.
        pendingResets_.push_back(old->animation_);
        post(AnimationEventType::Interrupt, old);
        post(AnimationEventType::End, old);
        post(AnimationEventType::Dispose, old);
    }
    t.current = std::move(next);
    if (t.current) post(AnimationEventType::Start, t.current);
}

RefPtr<TrackEntry> AnimationState::setAnimation(int index, const std::string& name, bool loop) {
    if (index < 0) return nullptr;
    const Animation* animation = findAnimation(name);
    if (!animation) return nullptr;
    Track& t = track(index);
    // Queued entries never started, so they get Dispose without Interrupt or End.
    for (auto& queued : t.queue) {
        queued->active_ = false;
        post(AnimationEventType::Dispose, queued);
    }
    t.queue.clear();
    auto entry = make<TrackEntry>(animation, index, loop);
    replace(index, entry);
    drain();
    return entry;
}

RefPtr<TrackEntry> AnimationState::addAnimation(int index, const std::string& name, bool loop,
                                                float delay) {
    if (index < 0) return nullptr;
    const Animation* animation = findAnimation(name);
    if (!animation) return nullptr;
    Track& t = track(index);
    auto entry = make<TrackEntry>(animation, index, loop);
    TrackEntry* last = t.queue.empty() ? t.current.get() : t.queue.back().get();
    if (!last) {
        // With nothing to follow, the entry becomes current at once and Start is posted now; wait_
        // only holds back its time and its pose.
        entry->wait_ = std::max(delay, 0.f);
        replace(index, entry);
        drain();
        return entry;
    }
    if (delay <= 0) {
        const float length = last->animationEnd_ - last->animationStart_;
        if (length > 0) {
            // The due point is in the last entry's track time. For a length of 2 at track time 5,
            // a delay of 0 becomes 2 * (1 + 2) = 6 when looping and max(2, 5) = 5 otherwise. A
            // negative delay switches that much earlier.
            delay += last->loop_ ? length * (1 + std::floor(last->trackTime_ / length))
                                 : std::max(length, last->trackTime_);
        } else {
            delay = last->trackTime_;
        }
    }
    entry->delay_ = delay;
    t.queue.push_back(entry);
    return entry;
}

void AnimationState::clearTrack(int index) {
    if (index < 0 || std::size_t(index) >= tracks_.size()) return;
    Track& t = tracks_[std::size_t(index)];
    if (RefPtr<TrackEntry> old = std::move(t.current)) {
        old->active_ = false;
        post(AnimationEventType::End, old);
        post(AnimationEventType::Dispose, old);
    }
    for (auto& queued : t.queue) {
        queued->active_ = false;
        post(AnimationEventType::Dispose, queued);
    }
    t.queue.clear();
    drain();
}

void AnimationState::clearTracks() {
    // Called from a listener, this restores true, and the outer drain delivers the new events
    // instead.
    const bool wasDraining = draining_;
    draining_ = true;  // deliver once every track is empty
    for (std::size_t i = 0; i < tracks_.size(); ++i) clearTrack(int(i));
    tracks_.clear();
    draining_ = wasDraining;
    drain();
}

void AnimationState::update(float dt) {
    const float seconds = dt * timeScale_;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* entry = tracks_[i].current.get();
        if (!entry) continue;
        float step = seconds;
        if (entry->wait_ > 0) {
            entry->wait_ -= step;
            if (entry->wait_ > 0) continue;
            // The rest of the step is played: a wait of 0.1 and a step of 0.25 leave 0.15 for the
            // entry. The wait itself ignores the entry's own time scale.
            step = -entry->wait_;
            entry->wait_ = 0;
        }
        advance(int(i), step);
    }
    drain();
}

void AnimationState::advance(int index, float seconds) {
    Track& t = tracks_[std::size_t(index)];
    RefPtr<TrackEntry> entry = t.current;
    float from = entry->trackTime_;
    float to = from + seconds * entry->timeScale_;
    // One step may pass several queued entries. From track time 1 at scale 2, half a second
    // reaches 2; an entry due at 1.4 then has (2 - 1.4) / 2 = 0.3 seconds left to play at its own
    // scale.
    while (!t.queue.empty() && to >= t.queue.front()->delay_) {
        RefPtr<TrackEntry> next = t.queue.front();
        t.queue.pop_front();
        const float switchAt = std::max(next->delay_, from);
        // Reported before replace, so the old entry's last keys and completions come ahead of its
        // Interrupt and End.
        progress(*entry, from, switchAt, true);
        entry->trackTime_ = switchAt;
        // The time past the switch carries over, converted to the next entry's pace.
        const float over = entry->timeScale_ != 0 ? (to - switchAt) / entry->timeScale_ : 0;
        replace(index, next);
        entry = next;
        from = entry->trackTime_;
        to = from + over * entry->timeScale_;
    }
    progress(*entry, from, to, false);
    entry->trackTime_ = to;
}

void AnimationState::progress(TrackEntry& entry, float from, float to, bool ending) {
    // A negative time scale moves the track time back, but no events or completions are reported
    // for it.
    if (to < from) return;
    const Animation& anim = *entry.animation_;
    const float length = entry.animationEnd_ - entry.animationStart_;
    const float start = entry.animationStart_;
    // Each queued event shares ownership of the entry, which may have left its track by the time
    // of delivery.
    RefPtr<TrackEntry> ref(&entry);
    auto fireEvents = [&](float lo, float hi) {
        anim.forEachEvent(lo, hi, [&](const EventKey& key) {
            events_.push_back({AnimationEventType::Event, entry.trackIndex_, ref, &key,
                               &data_->events[std::size_t(key.event)]});
        });
    };
    // The lower bound of forEachEvent is exclusive, so the first step passes -1 to catch keys at
    // 0.
    const bool first = !entry.eventsStarted_;
    entry.eventsStarted_ = true;

    if (entry.loop_ && length > kShortestLoop) {
        // Loops counted as trackTime / length in float, as callers compute them, then held
        // in double with a capped count so no length or time overflows an integer.
        const double q1 = std::floor(to / length);
        // With start 0 and length 2, going from 1 to 5 gives q1 = 2 and loops = 2: keys in (1, 2],
        // a Complete, the whole second loop, a Complete, then keys up to 1 of the third. Bases
        // count back from q1, so a capped step reports its latest loops.
        const long loops =
            long(std::min(q1 - double(std::floor(from / length)), double(kMaxLoopsPerStep)));
        for (long k = 0; k <= loops; ++k) {
            const float base = float((q1 - double(loops - k)) * length);
            const float lo = (k == 0 && !(first && from == 0)) ? start + (from - base) : -1.f;
            const float hi = k == loops ? start + (to - base) : start + length;
            // An entry handing over exactly at a loop's end never starts the next loop.
            const bool nextLoopUnstarted = ending && k > 0 && to == base;
            if ((k > 0 || to > from || first) && !nextLoopUnstarted) fireEvents(lo, hi);
            if (k < loops) post(AnimationEventType::Complete, ref);
        }
        return;
    }
    if (from < length || first)
        fireEvents(first ? -1.f : start + from, start + std::min(to, length));
    if (entry.loop_) {  // a loop of no length completes on every step
        // A step of no time completes nothing, so updating with dt = 0 does not repeat the event.
        if (to > from) post(AnimationEventType::Complete, ref);
    } else if (!entry.completed_ && to >= length && (to > from || length == 0)) {
        // Track time keeps running past the end, so this flag limits Complete to one per entry.
        entry.completed_ = true;
        post(AnimationEventType::Complete, ref);
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    // Resets go first, so the current entries write over them and only properties no longer keyed
    // stay at the setup pose.
    for (const Animation* a : pendingResets_) a->resetKeyedToSetup(skeleton);
    pendingResets_.clear();
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        const TrackEntry* e = tracks_[i].current.get();
        if (!e || e->wait_ > 0) continue;
        // Only track 0 may fall back to the setup pose before a first key; on a higher track that
        // would wipe out what the lower ones have just written.
        e->animation_->apply(skeleton, e->animationTime(), i == 0);
    }
}

}  // namespace eng
