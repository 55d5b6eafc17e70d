/*
 * Exercises MusicEngine on the recording backend and virtual clock: one background track at a
 * time, plus effects addressed by unsigned ids, where 0 means the effect could not be played. The
 * background track is controlled without an id, and its volume belongs to the engine rather than
 * to a track. The later tests run AudioEngine beside it on the same backend, to show that calls on
 * one engine leave the other's sounds alone and that both pause and resume together when a caller
 * asks each of them.
 */
#include "engine/audio/MusicEngine.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

using Kind = RecordedCall::Kind;
using MusicEngineTest = test::EngineFixture;

TEST_F(MusicEngineTest, PausedBackgroundMusicResumesWhereItStopped) {
    music().playBackgroundMusic("two.wav");
    EXPECT_TRUE(music().isBackgroundMusicPlaying());
    now = 0.5;
    music().pauseBackgroundMusic();
    // A paused track counts as not playing, so this flag alone does not tell pause from stop.
    EXPECT_FALSE(music().isBackgroundMusicPlaying());
    now = 3.0;
    music().resumeBackgroundMusic();
    EXPECT_DOUBLE_EQ(*backend->musicPosition(), 0.5);
    now = 4.499;
    EXPECT_TRUE(music().isBackgroundMusicPlaying());
    now = 4.5;  // 1.5 s were left after the 2.5 s pause
    EXPECT_FALSE(music().isBackgroundMusicPlaying());
}

TEST_F(MusicEngineTest, LoopingMusicPlaysUntilStoppedAndANewTrackReplacesIt) {
    music().playBackgroundMusic("one.wav", true);
    now = 50.0;
    EXPECT_TRUE(music().isBackgroundMusicPlaying());
    // No stop comes first: starting a track is enough to replace the one that is looping. The
    // clock stays at 50.0, so the new track's position must be exactly 0.0.
    music().playBackgroundMusic("two.wav", true);
    EXPECT_EQ(backend->musicPath(), files.path("two.wav"));
    EXPECT_DOUBLE_EQ(*backend->musicPosition(), 0.0);
    music().stopBackgroundMusic();
    EXPECT_FALSE(music().isBackgroundMusicPlaying());
    // Nothing to resume once stopped.
    music().resumeBackgroundMusic();
    EXPECT_FALSE(music().isBackgroundMusicPlaying());
}

TEST_F(MusicEngineTest, MusicVolumeIsKeptAcrossTracksAndClamped) {
    EXPECT_FLOAT_EQ(music().getBackgroundMusicVolume(), 1.0f);
    // Set before there is a track, so the engine has to hold the value and give it to the track
    // that starts next; the backend is checked for it as well.
    music().setBackgroundMusicVolume(0.25f);
    music().playBackgroundMusic("one.wav", true);
    EXPECT_FLOAT_EQ(music().getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.25f);
    // 4.0 is brought down to 1.0 and -1.0 up to 0.0, this time while a track is playing.
    music().setBackgroundMusicVolume(4.0f);
    EXPECT_FLOAT_EQ(music().getBackgroundMusicVolume(), 1.0f);
    music().setBackgroundMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.0f);
}

TEST_F(MusicEngineTest, AMissingOrBrokenTrackStopsTheOldOneWithOneLogLine) {
    for (const char* name : {"nowhere.mp3", "words.mp3"}) {
        SCOPED_TRACE(name);
        // Started afresh on each pass, and looping, so it cannot run out by itself: if nothing
        // plays afterwards, the failed start ended it.
        music().playBackgroundMusic("one.wav", true);
        // Created after the good track has started, so the count covers the failing call alone.
        LogCapture log;
        music().playBackgroundMusic(name, true);
        EXPECT_FALSE(music().isBackgroundMusicPlaying());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
    }
}

TEST_F(MusicEngineTest, EffectsPauseResumeAndStopOneByOneOrTogether) {
    unsigned a = music().playEffect("one.wav", true);
    unsigned b = music().playEffect("two.wav");
    EXPECT_GT(a, 0u);
    EXPECT_NE(a, b);
    // Failure is 0 here, whereas AudioEngine reports kInvalidId.
    EXPECT_EQ(music().playEffect("words.mp3"), 0u);
    now = 0.5;
    music().pauseEffect(b);
    EXPECT_EQ(music().getEffectState(b), PlaybackState::Paused);
    // `b` is already paused at 0.5; this call has to add `a` and leave the place of `b` as it is.
    music().pauseAllEffects();
    EXPECT_EQ(music().getEffectState(a), PlaybackState::Paused);
    now = 2.0;
    music().resumeEffect(b);
    EXPECT_EQ(music().getEffectState(b), PlaybackState::Playing);
    // `b` is playing again by now, so resuming all must wake `a` without shifting `b`. With the
    // clock still at 2.0, `b` stands at 0.5, where it was paused.
    music().resumeAllEffects();
    EXPECT_EQ(music().getEffectState(a), PlaybackState::Playing);
    EXPECT_DOUBLE_EQ(*backend->position(b), 0.5);
    // Stopping one effect leaves the other playing; stopAllEffects then clears the rest.
    music().stopEffect(a);
    EXPECT_EQ(music().getEffectState(a), PlaybackState::Stopped);
    EXPECT_EQ(music().getEffectState(b), PlaybackState::Playing);
    music().stopAllEffects();
    EXPECT_TRUE(backend->playingVoices().empty());
}

// The game stops each recorded id on both engines; an id only ever names its own sound.
TEST_F(MusicEngineTest, EachEngineStopsOnlyItsOwnIds) {
    int sound = audio().play2d("one.wav", true);
    unsigned effect = music().playEffect("one.wav", true);
    // Each engine is handed an id it did not give out, cast to its own id type, and also the value
    // for a failed play. All three calls must do nothing, though both engines share one backend
    // and one set of voices.
    music().stopEffect(unsigned(sound));
    music().stopEffect(unsigned(AudioEngine::kInvalidId));
    audio().stop(int(effect));
    EXPECT_TRUE(audio().isPlaying(sound));
    EXPECT_EQ(music().getEffectState(effect), PlaybackState::Playing);
    music().pauseAllEffects();
    EXPECT_TRUE(audio().isPlaying(sound));
    audio().stopAll();
    // Paused rather than Stopped shows that the other engine's stopAll did not touch the effect.
    EXPECT_EQ(music().getEffectState(effect), PlaybackState::Paused);
}

// What the application does on entering the background and coming back.
TEST_F(MusicEngineTest, BackgroundAndForegroundPauseAndResumeEverySound) {
    music().playBackgroundMusic("two.wav", true);
    unsigned effect = music().playEffect("two.wav");
    int narration = audio().play2d("two.wav");
    int engineLoop = audio().play2d("one.wav", true);
    now = 1.25;
    // Each call covers its own group: effects, background track, and AudioEngine's sounds. Leaving
    // one out would leave that group playing, so all three are needed here and again on the way
    // back.
    music().pauseAllEffects();
    music().pauseBackgroundMusic();
    audio().pauseAll();
    EXPECT_TRUE(backend->playingVoices().empty());
    EXPECT_EQ(backend->musicState(), PlaybackState::Paused);

    now = 31.25;
    music().resumeAllEffects();
    music().resumeBackgroundMusic();
    audio().resumeAll();
    EXPECT_TRUE(music().isBackgroundMusicPlaying());
    // The voices are expected in the order they were started.
    EXPECT_EQ(backend->playingVoices(), (std::vector<Voice>{Voice(effect), narration, engineLoop}));
    EXPECT_DOUBLE_EQ(*backend->musicPosition(), 1.25);
    EXPECT_DOUBLE_EQ(*backend->position(narration), 1.25);
    // The loop is 1 s long, so 1.25 s of playing puts it 0.25 s into its second pass.
    EXPECT_DOUBLE_EQ(*backend->position(engineLoop), 0.25);
    // Both 2 s sounds had 0.75 s left when they resumed at 31.25, so they end at 32.0.
    now = 40;
    EXPECT_EQ(backend->endTime(narration), 32.0);
    EXPECT_EQ(backend->endTime(Voice(effect)), 32.0);
}

}  // namespace
}  // namespace eng
