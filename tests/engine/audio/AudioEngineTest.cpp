/*
 * Drives the shared AudioEngine through play, pause, stop and update, and checks the outcome both
 * through the engine and through what the backend recorded. Time is the fixture's `now`: a test
 * sets it, and the next call or query sees the sound at that moment, so no test waits. one.wav
 * lasts 1 s and two.wav 2 s, from which the end times below follow. The id that play2d returns is
 * also handed straight to the backend as a voice, so both must use the same number for a sound.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

using Kind = RecordedCall::Kind;
using AudioEngineTest = test::EngineFixture;

TEST_F(AudioEngineTest, GivesEachSoundItsOwnPositiveId) {
    int first = audio().play2d("one.wav");
    int second = audio().play2d("one.wav", true, 0.5f);
    int third = audio().play2d(files.path("two.wav"));  // a full path works as well
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    for (int id : {first, second, third}) EXPECT_TRUE(audio().isPlaying(id)) << id;
    // Play calls are recorded in the order they were made, so index 1 is the second play2d. The
    // size check is an ASSERT because the lines after it index into the list.
    auto plays = backend->callsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 3u);
    // The engine was given a bare name; the backend must receive the full path found through the
    // search paths.
    EXPECT_EQ(plays[1].path, files.path("one.wav"));
    EXPECT_TRUE(plays[1].loop);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
}

TEST_F(AudioEngineTest, AMissingOrBrokenFileGivesMinusOneAndOneLogLine) {
    for (const char* name : {"nowhere.mp3", "words.mp3"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, so each failing play has to account for exactly one line of its
        // own.
        LogCapture log;
        EXPECT_EQ(audio().play2d(name), AudioEngine::kInvalidId);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
        EXPECT_EQ(audio().getState(AudioEngine::kInvalidId), PlaybackState::Stopped);
    }
    // Calls with the id of a sound never started are harmless.
    audio().stop(AudioEngine::kInvalidId);
    audio().pause(AudioEngine::kInvalidId);
    EXPECT_TRUE(backend->callsOf(Kind::Stop).empty());
}

// Started at 3.0 with a length of 1.0, the sound still plays at 3.999 and is over at 4.0 itself:
// the end moment counts as stopped.
TEST_F(AudioEngineTest, ASoundEndsAfterTheLengthOfItsFile) {
    now = 3.0;
    int id = audio().play2d("one.wav");
    now = 3.999;
    EXPECT_TRUE(audio().isPlaying(id));
    now = 4.0;
    EXPECT_FALSE(audio().isPlaying(id));
    EXPECT_EQ(audio().getState(id), PlaybackState::Stopped);
    EXPECT_EQ(backend->endTime(id), 4.0);
}

TEST_F(AudioEngineTest, APausedSoundResumesWhereItStopped) {
    int id = audio().play2d("one.wav");
    now = 0.3;
    audio().pause(id);
    EXPECT_EQ(audio().getState(id), PlaybackState::Paused);
    EXPECT_FALSE(audio().isPlaying(id));
    // Five more seconds on the clock, far beyond the file's 1 s, must not end a paused sound.
    now = 5.3;
    EXPECT_EQ(audio().getState(id), PlaybackState::Paused);
    audio().resume(id);
    // Asked at 5.3, yet the position is 0.3: the time spent paused does not count.
    EXPECT_DOUBLE_EQ(*backend->position(id), 0.3);
    now = 5.999;
    EXPECT_TRUE(audio().isPlaying(id));
    now = 6.0;
    EXPECT_FALSE(audio().isPlaying(id));
    // The 0.7 s that were left, after the 5 s pause.
    EXPECT_EQ(backend->endTime(id), 6.0);
}

TEST_F(AudioEngineTest, PauseAllAndResumeAllKeepEachPosition) {
    int loop = audio().play2d("one.wav", true);
    int longer = audio().play2d("two.wav");
    int pausedAlone = audio().play2d("two.wav");
    int ended = audio().play2d("one.wav");
    now = 0.5;
    audio().pause(pausedAlone);
    // By now the 1 s sound `ended` finished at 1.0 on its own, while `longer` has played 1.5 s and
    // `pausedAlone` has stood at 0.5 for a second.
    now = 1.5;
    audio().pauseAll();
    audio().pauseAll();  // the game pauses twice around a popup; the second changes nothing
    for (int id : {loop, longer, pausedAlone})
        EXPECT_EQ(audio().getState(id), PlaybackState::Paused);
    // One call comes from the single pause at 0.5 and two from the first pauseAll, for `loop` and
    // `longer`. A sound that is already paused gets no second call.
    EXPECT_EQ(backend->callsOf(Kind::Pause).size(), 3u);  // not the ended sound, not twice

    now = 11.5;
    // resumeAll also wakes the sound that was paused by itself before pauseAll.
    audio().resumeAll();
    for (int id : {loop, longer, pausedAlone}) EXPECT_TRUE(audio().isPlaying(id)) << id;
    EXPECT_EQ(audio().getState(ended), PlaybackState::Stopped);
    EXPECT_DOUBLE_EQ(*backend->position(longer), 1.5);
    EXPECT_DOUBLE_EQ(*backend->position(pausedAlone), 0.5);
    // Late enough for both two.wav sounds to have ended. `longer` had 0.5 s left at 11.5 and ends
    // at 12.0; `pausedAlone` had 1.5 s left and ends at 13.0. The loop has no end to reach.
    now = 100;
    EXPECT_EQ(backend->endTime(longer), 12.0);
    EXPECT_EQ(backend->endTime(pausedAlone), 13.0);
    EXPECT_TRUE(audio().isPlaying(loop));
}

TEST_F(AudioEngineTest, StopAllStopsEverySound) {
    int loop = audio().play2d("one.wav", true);
    int paused = audio().play2d("two.wav");
    audio().pause(paused);
    now = 0.5;
    // Must reach the paused sound as well as the playing one; both end at the time of the stop,
    // 0.5, although the paused one never moved on from its start.
    audio().stopAll();
    EXPECT_TRUE(backend->playingVoices().empty());
    EXPECT_EQ(audio().getState(paused), PlaybackState::Stopped);
    EXPECT_EQ(backend->endTime(loop), 0.5);
    EXPECT_EQ(backend->endTime(paused), 0.5);
    // Resuming after stopAll brings nothing back.
    audio().resumeAll();
    EXPECT_TRUE(backend->playingVoices().empty());
}

TEST_F(AudioEngineTest, StopEndsOneSoundOnly) {
    int a = audio().play2d("one.wav", true);
    int b = audio().play2d("one.wav", true);
    now = 0.25;
    audio().stop(a);
    EXPECT_EQ(backend->playingVoices(), std::vector<Voice>{b});
    EXPECT_EQ(backend->endTime(a), 0.25);
}

// Both ways in are covered: play2d given 3.0 ends up at 1.0, and setVolume given -1.0 ends up at
// 0.0, while 0.25 passes unchanged.
TEST_F(AudioEngineTest, VolumeIsKeptBetweenZeroAndOne) {
    int loud = audio().play2d("one.wav", false, 3.0f);
    EXPECT_FLOAT_EQ(backend->volumeOf(loud), 1.0f);
    audio().setVolume(loud, -1.0f);
    EXPECT_FLOAT_EQ(backend->volumeOf(loud), 0.0f);
    audio().setVolume(loud, 0.25f);
    EXPECT_FLOAT_EQ(backend->volumeOf(loud), 0.25f);
}

TEST_F(AudioEngineTest, AFinishCallbackRunsOnceWhenTheSoundEndsByItself) {
    std::vector<std::pair<int, std::string>> finished;
    // Collects id and path. The path reported is the name as it was given to play2d, "one.wav",
    // not the full path the backend sees.
    auto note = [&](int id, const std::string& path) { finished.emplace_back(id, path); };
    int ends = audio().play2d("one.wav");
    int stopped = audio().play2d("one.wav");
    audio().setFinishCallback(ends, note);
    audio().setFinishCallback(stopped, note);
    now = 0.5;
    // A sound stopped by hand must not report a finish, neither in this update nor in the later
    // ones.
    audio().stop(stopped);
    audio().update();
    EXPECT_TRUE(finished.empty());
    now = 1.0;
    audio().play2d("two.wav");  // a play before the frame's update must not lose the finish
    audio().update();
    // A second update at the same time must not report the finish again.
    audio().update();
    EXPECT_EQ(finished, (std::vector<std::pair<int, std::string>>{{ends, "one.wav"}}));
}

TEST_F(AudioEngineTest, AFinishCallbackMayStartTheNextSound) {
    int first = audio().play2d("one.wav");
    int next = AudioEngine::kInvalidId;
    // The callback calls back into the engine while update() is still running, so update() has to
    // cope with a sound being added at that point. `next` starts as kInvalidId, so a callback that
    // did not run shows in the checks below.
    audio().setFinishCallback(first,
                              [&](int, const std::string&) { next = audio().play2d("two.wav"); });
    now = 1.0;
    audio().update();
    EXPECT_GT(next, first);
    EXPECT_TRUE(audio().isPlaying(next));
}

}  // namespace
}  // namespace eng
