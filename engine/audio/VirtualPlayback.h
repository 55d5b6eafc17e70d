// The timeline of one sound in virtual time: how far it has played and whether it has
// ended. Only un-paused time counts, so a resumed sound continues where it stopped and
// ends later by exactly the paused span. Times are seconds of the caller's clock, which
// must not run backwards. No dependencies; any one thread.
#pragma once

#include <optional>

#include "engine/audio/AudioBackend.h"

namespace eng {

class VirtualPlayback {
  public:
    // Starts playing at `now`. A sound of `length` seconds ends after that much un-paused
    // time unless it loops; a looping sound plays until stopped.
    VirtualPlayback(double now, double length, bool loop);

    // Each is ignored unless the sound is in the matching state at `now`.
    void pause(double now);
    void resume(double now);
    void stop(double now);

    PlaybackState state(double now) const;
    // Un-paused seconds since the start (up to the length for a sound that does not loop).
    double playedTime(double now) const;
    // Seconds into the sound: the played time, wrapped for a looping sound.
    double position(double now) const;
    // When it ended by itself or was stopped; nothing while it goes on.
    std::optional<double> endTime(double now) const;

    double length() const { return length_; }
    bool loops() const { return loop_; }

  private:
    // When the sound runs out if left alone from the current segment.
    double naturalEnd() const { return segmentStart_ + (length_ - playedBefore_); }

    double length_;
    bool loop_;
    double playedBefore_ = 0;  // un-paused time before the current segment
    double segmentStart_;      // start of the current un-paused segment
    bool paused_ = false;
    bool stopped_ = false;
    double stoppedAt_ = 0;
};

}  // namespace eng
