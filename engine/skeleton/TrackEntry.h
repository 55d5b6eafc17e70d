// One animation playing (or queued) on a track of an AnimationState: its times and
// how it loops. Times are seconds; track time runs from 0 at the entry's start, scaled
// by the state's and the entry's time scale, and never wraps. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Ref.h"
#include "engine/skeleton/Animation.h"

namespace eng {

class TrackEntry : public Ref {
  public:
    TrackEntry(const Animation* animation, int trackIndex, bool loop)
        : animation_(animation),
          trackIndex_(trackIndex),
          loop_(loop),
          animationEnd_(animation->duration) {}

    const Animation& animation() const { return *animation_; }
    const std::string& animationName() const { return animation_->name; }
    int trackIndex() const { return trackIndex_; }
    bool isLooping() const { return loop_; }

    float trackTime() const { return trackTime_; }
    void setTrackTime(float t) { trackTime_ = t; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    // Seconds after the previous entry's start at which a queued entry takes over.
    float delay() const { return delay_; }
    float animationStart() const { return animationStart_; }
    float animationEnd() const { return animationEnd_; }
    void setAnimationEnd(float end) { animationEnd_ = end; }
    // The time the animation is posed at.
    float animationTime() const {
        const float length = animationEnd_ - animationStart_;
        if (loop_ && length > 0) return animationStart_ + std::fmod(trackTime_, length);
        return std::min(animationStart_ + trackTime_, animationEnd_);
    }
    // False once the entry has been replaced or cleared.
    bool isActive() const { return active_; }

  private:
    friend class AnimationState;

    const Animation* animation_;
    int trackIndex_;
    bool loop_;
    float trackTime_ = 0;
    float timeScale_ = 1;
    float delay_ = 0;
    float wait_ = 0;  // start postponed on an empty track, seconds
    float animationStart_ = 0;
    float animationEnd_;
    bool completed_ = false;      // a non-looping entry has reported its end
    bool eventsStarted_ = false;  // keys at time 0 fire on the first advance
    bool active_ = true;
};

}  // namespace eng
