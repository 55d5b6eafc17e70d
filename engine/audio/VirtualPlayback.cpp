/*
 * Nothing here ticks: each query works the timeline out from the time it is given, as the seconds
 * banked before the current segment plus those since it began. pause() and stop() bank time and
 * resume() opens a new segment. A natural end is worked out when asked for, not stored.
 */
#include "engine/audio/VirtualPlayback.h"

#include <algorithm>
#include <cmath>

namespace eng {

VirtualPlayback::VirtualPlayback(double now, double length, bool loop)
    : length_(std::max(0.0, length)), loop_(loop), segmentStart_(now) {}

void VirtualPlayback::pause(double now) {
    if (state(now) != PlaybackState::Playing) return;
    // Must come before paused_ is set, because playedTime() adds the running segment only while
    // neither flag is set.
    playedBefore_ = playedTime(now);
    paused_ = true;
}

void VirtualPlayback::resume(double now) {
    if (state(now) != PlaybackState::Paused) return;
    paused_ = false;
    // A 5 s sound started at 10, paused at 12 and resumed at 20 has 2 s banked, so it ends at 20 +
    // (5 - 2) = 23.
    segmentStart_ = now;
}

void VirtualPlayback::stop(double now) {
    if (state(now) == PlaybackState::Stopped) return;
    playedBefore_ = playedTime(now);
    paused_ = false;
    stopped_ = true;
    stoppedAt_ = now;
}

PlaybackState VirtualPlayback::state(double now) const {
    if (stopped_) return PlaybackState::Stopped;
    if (paused_) return PlaybackState::Paused;
    if (!loop_ && now >= naturalEnd()) return PlaybackState::Stopped;
    return PlaybackState::Playing;
}

double VirtualPlayback::playedTime(double now) const {
    double played = playedBefore_;
    if (!stopped_ && !paused_) played += now - segmentStart_;
    return loop_ ? played : std::min(played, length_);
}

double VirtualPlayback::position(double now) const {
    double played = playedTime(now);
    return loop_ && length_ > 0 ? std::fmod(played, length_) : played;
}

std::optional<double> VirtualPlayback::endTime(double now) const {
    if (stopped_) return stoppedAt_;
    if (!loop_ && !paused_ && now >= naturalEnd()) return naturalEnd();
    return std::nullopt;
}

}  // namespace eng
