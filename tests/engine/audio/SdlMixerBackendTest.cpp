#include "engine/audio/SdlMixerBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <SDL_mixer.h>

#include "SoundFixtures.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/WorkerPool.h"

namespace eng {
namespace {

// Real time: SDL's dummy driver consumes sound at the rate a device would. The limit is
// generous; only a sound that never ends fails.
bool waitFor(const std::function<bool()>& done, double seconds = 5.0) {
    // A steady clock, so a change of the system time can neither shorten nor stretch the limit.
    // The condition is tested before the deadline, and one that already holds returns without
    // sleeping.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The driver is chosen through the environment, which has to be set before a backend opens the
// device. That is why the backend is not a member here: each test creates it in its body, after
// SetUp, and can change the driver first.
class SdlMixerBackendTest : public ::testing::Test {
  protected:
    // The last argument overwrites a value that is already set, so a real driver named in the
    // environment is not used.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    test::SoundFixtures files;
};

TEST_F(SdlMixerBackendTest, PlaysAShortSoundToItsEnd) {
    SdlMixerBackend backend;
    std::string beep = files.writeSine("beep.wav", 0.2);
    EXPECT_NEAR(backend.duration(beep), 0.2, 0.001);
    Voice voice = backend.play(beep, false, 1.0f);
    ASSERT_GT(voice, 0);
    // Already reported as playing, even though the worker may still be decoding the file.
    EXPECT_EQ(backend.state(voice), PlaybackState::Playing);
    EXPECT_TRUE(waitFor([&] { return backend.state(voice) == PlaybackState::Stopped; }));
}

// Decoded sounds are held in the device's format: mono 16-bit at 44.1 kHz, so a second of
// sound is 88,200 bytes, whatever rate the file had. The peak stays after an unload.
TEST_F(SdlMixerBackendTest, CountsTheBytesOfDecodedSoundNowAndAtMost) {
    SdlMixerBackend backend;
    EXPECT_EQ(backend.decodedBytes(), 0u);
    ASSERT_TRUE(backend.load(files.writeSine("one.wav", 1.0)));
    ASSERT_TRUE(backend.load(files.writeSine("half.wav", 0.5, 22050)));
    EXPECT_NEAR(double(backend.decodedBytes()), 88200 * 1.5, 64);
    backend.unload(files.path("one.wav"));
    EXPECT_NEAR(double(backend.decodedBytes()), 44100, 64);
    EXPECT_NEAR(double(backend.peakDecodedBytes()), 88200 * 1.5, 64);
}

// The voice exists at once; the sound is decoded by a worker and starts only when the main
// thread takes it back, and a voice stopped meanwhile never starts.
TEST_F(SdlMixerBackendTest, ANewSoundIsDecodedOnAWorkerAndStartsWhenTakenBack) {
    ASSERT_GT(WorkerPool::shared().threads(), 0) << "a build with threads";
    // Work left in the shared queue by an earlier test would spoil the count of 2 awaited below.
    MainThreadQueue::shared().clear();
    SdlMixerBackend backend;
    const std::string hum = files.writeSine("hum.wav", 1.0),
                      tick = files.writeSine("tick.wav", 1.0);
    // Every call takes back what is decoded by then: nothing may be called between the
    // playing sound's play() and the check below.
    const Voice stopped = backend.play(tick, false, 1.0f);
    ASSERT_GT(stopped, 0);
    backend.stop(stopped);
    EXPECT_EQ(backend.state(stopped), PlaybackState::Stopped);
    const Voice playing = backend.play(hum, false, 1.0f);
    ASSERT_GT(playing, 0);
    // Nothing here decodes: the workers post both sounds back.
    EXPECT_TRUE(waitFor([] { return MainThreadQueue::shared().pendingCount() == 2; }));
    // Asks SDL_mixer directly, where -1 means all channels. It has to come before the state() call
    // that follows, since a call on the backend may itself take the decoded sound back and start
    // it.
    EXPECT_EQ(Mix_Playing(-1), 0);  // no channel plays before the main thread takes them
    EXPECT_EQ(backend.state(playing), PlaybackState::Playing);
    MainThreadQueue::shared().drain();
    // One channel and not two: both sounds were decoded, but the stopped voice gets none.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(backend.state(playing), PlaybackState::Playing);
    EXPECT_EQ(backend.state(stopped), PlaybackState::Stopped);
    backend.stop(playing);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlMixerBackendTest, PlaysMp3AndOgg) {
    SdlMixerBackend backend;
    for (const char* name : {"tone.mp3", "tone.ogg"}) {
        SCOPED_TRACE(name);
        std::string file = files.writeEncoded(name, 0.2);
        if (file.empty()) GTEST_SKIP() << "sox is not installed";
        // Half the length is allowed as tolerance, as encoders pad a file this short noticeably.
        EXPECT_NEAR(backend.duration(file), 0.2, 0.1);
        Voice voice = backend.play(file, false, 1.0f);
        ASSERT_GT(voice, 0);
        EXPECT_TRUE(waitFor([&] { return backend.state(voice) == PlaybackState::Stopped; }));
    }
}

TEST_F(SdlMixerBackendTest, APausedSoundWaitsAndThenPlaysOn) {
    SdlMixerBackend backend;
    Voice voice = backend.play(files.writeSine("beep.wav", 0.2), false, 1.0f);
    // Comes right after play(), perhaps before the sound is decoded, so the pause has to hold for
    // a voice that has no channel yet.
    backend.pause(voice);
    // Twice the sound's length: had it kept running, it would be over by the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(backend.state(voice), PlaybackState::Paused);
    backend.resume(voice);
    EXPECT_EQ(backend.state(voice), PlaybackState::Playing);
    EXPECT_TRUE(waitFor([&] { return backend.state(voice) == PlaybackState::Stopped; }));
}

TEST_F(SdlMixerBackendTest, AnOldVoiceNeverReachesTheSoundThatReusedItsChannel) {
    SdlMixerBackend backend;
    std::string tick = files.writeSine("tick.wav", 0.02);
    std::string hum = files.writeSine("hum.wav", 1.0);
    Voice old = backend.play(tick, false, 1.0f);
    // The first sound has to be over so that its channel is free for the next one.
    ASSERT_TRUE(waitFor([&] { return backend.state(old) == PlaybackState::Stopped; }));
    // Looping, so it cannot end by itself; if it is not playing after the two calls on the old
    // voice, one of them reached it.
    Voice hums = backend.play(hum, true, 1.0f);
    backend.pause(old);
    backend.stop(old);
    EXPECT_EQ(backend.state(hums), PlaybackState::Playing);
    backend.stop(hums);
    EXPECT_EQ(backend.state(hums), PlaybackState::Stopped);
}

// SDL_mixer starts with 8 mixing channels, so 40 voices need more to be allocated along the way.
// They loop so that none is over before its state is read, and each is played quietly because all
// are mixed together.
TEST_F(SdlMixerBackendTest, PlaysMoreSoundsAtOnceThanTheMixerStartsWith) {
    SdlMixerBackend backend;
    std::string hum = files.writeSine("hum.wav", 0.5);
    std::vector<Voice> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(backend.play(hum, true, 0.1f));
    for (Voice voice : voices) {
        ASSERT_GT(voice, 0);
        EXPECT_EQ(backend.state(voice), PlaybackState::Playing) << voice;
    }
}

TEST_F(SdlMixerBackendTest, AFileThatIsNoSoundDoesNotPlay) {
    SdlMixerBackend backend;
    for (const std::string& path : {files.writeNotASound("words.mp3"), files.path("none.wav")}) {
        SCOPED_TRACE(path);
        // Each call has its own sign of failure: false from load and playMusic, a negative length,
        // and voice 0. They are the same for a file with the wrong content and for one that does
        // not exist.
        EXPECT_FALSE(backend.load(path));
        EXPECT_LT(backend.duration(path), 0);
        EXPECT_EQ(backend.play(path, false, 1.0f), 0);
        EXPECT_FALSE(backend.playMusic(path, true));
    }
}

TEST_F(SdlMixerBackendTest, MusicPlaysPausesResumesAndStops) {
    SdlMixerBackend backend;
    // Set before there is a track; this must neither fail nor keep the next track from starting.
    backend.setMusicVolume(0.5f);
    // Looping, so the states checked below do not depend on how fast the test runs.
    ASSERT_TRUE(backend.playMusic(files.writeSine("song.wav", 1.0), true));
    EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    backend.pauseMusic();
    EXPECT_EQ(backend.musicState(), PlaybackState::Paused);
    backend.resumeMusic();
    EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    // A new track starts playing even when the old one was paused.
    backend.pauseMusic();
    ASSERT_TRUE(backend.playMusic(files.writeSine("next.wav", 1.0), true));
    EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    backend.stopMusic();
    EXPECT_EQ(backend.musicState(), PlaybackState::Stopped);

    // Without looping the track must reach Stopped by itself, with no call to stopMusic.
    ASSERT_TRUE(backend.playMusic(files.writeSine("short.wav", 0.1), false));
    EXPECT_TRUE(waitFor([&] { return backend.musicState() == PlaybackState::Stopped; }));
}

TEST_F(SdlMixerBackendTest, FallsBackToSilenceWhenThereIsNoSoundDevice) {
    // Replaces the dummy driver from SetUp, and must do so before the backend is created.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Also made before the backend, so a line logged while it is being created is counted as well.
    LogCapture log;
    SdlMixerBackend backend;
    Voice voice = backend.play(files.writeSine("beep.wav", 0.1), false, 1.0f);
    EXPECT_GT(voice, 0);
    EXPECT_EQ(backend.state(voice), PlaybackState::Playing);
    // Without a device the voice still has to end, or a game waiting for a sound to finish would
    // hang.
    EXPECT_TRUE(waitFor([&] { return backend.state(voice) == PlaybackState::Stopped; }));
    // A second play must not repeat the message: one line in all, however many sounds follow.
    backend.play(files.path("beep.wav"), false, 1.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no sound device"), std::string::npos) << log.lines()[0];
}

// The engine the game uses, on the backend it gets by default.
TEST_F(SdlMixerBackendTest, IsTheAudioEnginesDefault) {
    // No setBackend call here: the engine has to come up with its own backend on first use, and
    // finds the bare name through these search paths.
    Files::shared().setSearchPaths({files.dir()});
    files.writeSine("beep.wav", 0.2);
    int id = AudioEngine::shared().play2d("beep.wav");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(AudioEngine::shared().isPlaying(id));
    EXPECT_TRUE(waitFor([&] { return !AudioEngine::shared().isPlaying(id); }));
    // The engine and the search paths are shared by the whole process. Resetting them keeps this
    // backend, and a folder that goes away with the fixture, from reaching later tests.
    AudioEngine::resetShared();
    Files::resetShared();
}

}  // namespace
}  // namespace eng
