/*
 * Checks VirtualPlayback, the time arithmetic of a single sound, without files or a backend. It
 * has no clock: it is built from a start time, a length and a loop flag, and each command or query
 * is told what time it is. Most behaviour is covered by a table in which each row applies some
 * commands in order of time and then reads state, position and end time at one later moment.
 */
#include "engine/audio/VirtualPlayback.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace eng {
namespace {

enum class Op { Pause, Resume, Stop };

// The time is absolute, on the same scale as the start of the sound, and not a delay after the
// previous step.
struct Step {
    double time;
    Op op;
};

// One row of the table. For a loop, `position` is the place within the current pass; for a sound
// that is over, it is where it stopped. `end` stays empty as long as the sound has not ended by
// `at`, even where its end could be foreseen.
struct Case {
    const char* name;
    double length;
    bool loop;
    std::vector<Step> steps;  // applied in order; the sound starts at time 0
    double at;                // when the expectations are read
    PlaybackState state;
    double position;
    std::optional<double> end;
};

TEST(VirtualPlayback, CountsOnlyUnpausedTime) {
    // In "two pauses add up", 0.2 s and 0.3 s are heard before the second pause, so 0.5 s remain
    // at 3.5 and the end is 4.0. In "a paused loop keeps its place", 2.5 s put the loop at 0.5,
    // and 0.25 s after the resume it is at 0.75. "stopped while paused" shows that position and
    // end differ: the place stays 0.3, while the end is the time of the stop, 2.0.
    const Case cases[] = {
        {"plays through", 1.0, false, {}, 0.5, PlaybackState::Playing, 0.5, std::nullopt},
        {"ends after its length", 1.0, false, {}, 1.0, PlaybackState::Stopped, 1.0, 1.0},
        {"stays ended", 1.0, false, {}, 9.0, PlaybackState::Stopped, 1.0, 1.0},
        {"paused keeps its place",
         1.0,
         false,
         {{0.3, Op::Pause}},
         5.0,
         PlaybackState::Paused,
         0.3,
         std::nullopt},
        {"resumed continues from there",
         1.0,
         false,
         {{0.3, Op::Pause}, {5.3, Op::Resume}},
         5.8,
         PlaybackState::Playing,
         0.8,
         std::nullopt},
        {"ends later by the paused span",
         1.0,
         false,
         {{0.3, Op::Pause}, {5.3, Op::Resume}},
         7.0,
         PlaybackState::Stopped,
         1.0,
         6.0},
        {"two pauses add up",
         1.0,
         false,
         {{0.2, Op::Pause}, {1.2, Op::Resume}, {1.5, Op::Pause}, {3.5, Op::Resume}},
         9.0,
         PlaybackState::Stopped,
         1.0,
         4.0},
        {"pausing twice is one pause",
         1.0,
         false,
         {{0.3, Op::Pause}, {2.0, Op::Pause}, {5.3, Op::Resume}},
         9.0,
         PlaybackState::Stopped,
         1.0,
         6.0},
        {"resume without pause changes nothing",
         1.0,
         false,
         {{0.5, Op::Resume}},
         2.0,
         PlaybackState::Stopped,
         1.0,
         1.0},
        {"pause after the end changes nothing",
         1.0,
         false,
         {{2.0, Op::Pause}, {4.0, Op::Resume}},
         4.5,
         PlaybackState::Stopped,
         1.0,
         1.0},
        {"stopped early", 1.0, false, {{0.4, Op::Stop}}, 3.0, PlaybackState::Stopped, 0.4, 0.4},
        {"stopped while paused",
         1.0,
         false,
         {{0.3, Op::Pause}, {2.0, Op::Stop}},
         3.0,
         PlaybackState::Stopped,
         0.3,
         2.0},
        {"stop after the end keeps the end",
         1.0,
         false,
         {{1.5, Op::Stop}},
         3.0,
         PlaybackState::Stopped,
         1.0,
         1.0},
        {"a loop never ends", 1.0, true, {}, 100.25, PlaybackState::Playing, 0.25, std::nullopt},
        {"a paused loop keeps its place",
         1.0,
         true,
         {{2.5, Op::Pause}, {9.0, Op::Resume}},
         9.25,
         PlaybackState::Playing,
         0.75,
         std::nullopt},
        {"a stopped loop ends",
         1.0,
         true,
         {{3.5, Op::Stop}},
         4.0,
         PlaybackState::Stopped,
         0.5,
         3.5},
        {"an empty sound is over at once", 0.0, false, {}, 0.0, PlaybackState::Stopped, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new playback for each row, started at 0, so no row depends on another.
        VirtualPlayback playback(0.0, c.length, c.loop);
        // A step may come after the sound ran out. The playback has to notice from the time alone
        // that the end has passed: a pause at 2.0 on a 1 s sound must leave its end at 1.0.
        for (const Step& step : c.steps) {
            if (step.op == Op::Pause) playback.pause(step.time);
            if (step.op == Op::Resume) playback.resume(step.time);
            if (step.op == Op::Stop) playback.stop(step.time);
        }
        EXPECT_EQ(playback.state(c.at), c.state);
        EXPECT_DOUBLE_EQ(playback.position(c.at), c.position);
        EXPECT_EQ(playback.endTime(c.at), c.end);
    }
}

TEST(VirtualPlayback, StartsAtTheGivenTime) {
    VirtualPlayback playback(10.0, 2.0, false);
    EXPECT_EQ(playback.state(11.9), PlaybackState::Playing);
    EXPECT_DOUBLE_EQ(playback.position(11.5), 1.5);
    EXPECT_EQ(playback.endTime(12.5), 12.0);
}

}  // namespace
}  // namespace eng
