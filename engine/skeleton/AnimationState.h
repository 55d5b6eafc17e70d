// Plays animations of one skeleton data on numbered tracks: each track has a current
// entry and a queue; tracks apply in ascending order, so a higher track overrides a
// lower one where it keys. Switching is instant (no mixing). Listener events are queued
// while the state changes and delivered after the call that caused them, so a listener
// may change the state again. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/TrackEntry.h"

namespace eng {

enum class AnimationEventType { Start, Interrupt, End, Dispose, Complete, Event };

struct AnimationEvent {
    AnimationEventType type;
    int trackIndex;
    RefPtr<TrackEntry> entry;
    const EventKey* key = nullptr;         // Event only
    const EventData* eventData = nullptr;  // Event only
};

class AnimationState {
  public:
    using Listener = std::function<void(const AnimationEvent&)>;

    explicit AnimationState(RefPtr<SkeletonData> data);

    // The listener may call back into this state; it must not destroy it.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Advances every track by dt seconds times the time scale; fires queued changes,
    // completions and keyed events.
    void update(float dt);
    // Poses the skeleton from the current entries (world transforms are the caller's).
    void apply(Skeleton& skeleton);

    // Replaces the track's entry and drops its queue. Null (one log line, the track as it
    // was) for an unknown name.
    RefPtr<TrackEntry> setAnimation(int track, const std::string& name, bool loop);
    // Queues after the track's last entry, `delay` seconds after that one starts; a delay
    // <= 0 counts from its end (a looping one: the end of its current loop). On an empty
    // track it starts after `delay`.
    RefPtr<TrackEntry> addAnimation(int track, const std::string& name, bool loop, float delay);
    // Entries go; the pose stays as it is.
    void clearTrack(int track);
    void clearTracks();

    // Valid until the track changes; null for an empty track.
    TrackEntry* getCurrent(int track) const;
    int trackCount() const { return int(tracks_.size()); }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }

  private:
    struct Track {
        RefPtr<TrackEntry> current;
        std::deque<RefPtr<TrackEntry>> queue;
    };

    const Animation* findAnimation(const std::string& name) const;
    Track& track(int index);
    void advance(int index, float seconds);
    // Fires the events and completions of `entry` for its track time going from -> to;
    // `ending` when the entry is replaced at `to`.
    void progress(TrackEntry& entry, float from, float to, bool ending);
    void replace(int index, RefPtr<TrackEntry> next);
    void post(AnimationEventType type, const RefPtr<TrackEntry>& entry);
    void drain();

    RefPtr<SkeletonData> data_;
    std::vector<Track> tracks_;
    std::vector<const Animation*> pendingResets_;  // replaced animations to undo on apply
    std::deque<AnimationEvent> events_;
    Listener listener_;
    bool draining_ = false;
    float timeScale_ = 1;
};

}  // namespace eng
