/*
 * Checks RecordingBackend by itself, with no engine above it, since the engine tests rely on what
 * it reports. It takes the length of a file from its decoded content and works out state, position
 * and end time from that length and the clock function it was given. Beside this it keeps a record
 * of each call with its time, and it limits how many calls and ended voices it remembers. The
 * tests move `now` and then ask, so a query gives the answer for the current virtual time.
 */
#include "engine/audio/RecordingBackend.h"

#include <gtest/gtest.h>

#include "SoundFixtures.h"

namespace eng {
namespace {

using Kind = RecordedCall::Kind;

// The backend reads the clock through a lambda that captures the fixture, so assigning to `now` is
// all it takes to move time for voices and music alike.
class RecordingBackendTest : public ::testing::Test {
  protected:
    test::SoundFixtures files;
    double now = 0;
    RecordingBackend backend{[this] { return now; }};
};

TEST_F(RecordingBackendTest, KnowsTheDecodedLengthOfEachFile) {
    // 0.5 s at 44100 Hz is exactly 22050 frames, which is why this length can be compared without
    // a tolerance. At 22050 Hz, 0.25 s comes to 5512.5 frames and is rounded to 5513.
    EXPECT_DOUBLE_EQ(backend.duration(files.writeSine("half.wav", 0.5)), 0.5);
    // Resampled to the mixer's rate: exact to a sample or so.
    EXPECT_NEAR(backend.duration(files.writeSine("low.wav", 0.25, 22050)), 0.25, 0.001);
    // A negative length is how failure is told, whether the content is no sound or the file does
    // not exist. Zero would not do, as an empty sound may have that length.
    EXPECT_LT(backend.duration(files.writeNotASound("words.wav")), 0);
    EXPECT_LT(backend.duration(files.writeNotASound("words.mp3")), 0);
    EXPECT_LT(backend.duration(files.path("missing.wav")), 0);
}

TEST_F(RecordingBackendTest, KnowsTheLengthOfCompressedFiles) {
    for (const char* name : {"tone.mp3", "tone.ogg"}) {
        SCOPED_TRACE(name);
        std::string file = files.writeEncoded(name, 1.0);
        // GTEST_SKIP leaves the whole test, so a missing encoder for the first name also skips the
        // second.
        if (file.empty()) GTEST_SKIP() << "sox is not installed";
        // Encoders pad a little; the decoded length is what plays.
        double length = backend.duration(file);
        EXPECT_NEAR(length, 1.0, 0.1);
        now = 10.0;
        Voice voice = backend.play(file, false, 1.0f);
        // The limits use the measured length instead of 1.0, so they hold however much the encoder
        // padded: playing 1 ms before the end, stopped at the end itself.
        now = 10.0 + length - 0.001;
        EXPECT_EQ(backend.state(voice), PlaybackState::Playing);
        now = 10.0 + length;
        EXPECT_EQ(backend.state(voice), PlaybackState::Stopped);
        ASSERT_TRUE(backend.playMusic(file, false));
        EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    }
}

TEST_F(RecordingBackendTest, EndsASoundAfterItsLengthOfVirtualTime) {
    std::string wav = files.writeSine("beep.wav", 0.5);
    now = 2.0;
    Voice voice = backend.play(wav, false, 1.0f);
    Voice loop = backend.play(wav, true, 1.0f);
    now = 2.49;
    EXPECT_EQ(backend.playingVoices(), (std::vector<Voice>{voice, loop}));
    // Compared with a tolerance, because 2.49 - 2.0 does not come out as exactly 0.49 in binary
    // floating point.
    EXPECT_NEAR(*backend.position(voice), 0.49, 1e-9);
    now = 2.5;
    EXPECT_EQ(backend.state(voice), PlaybackState::Stopped);
    EXPECT_EQ(backend.endTime(voice), 2.5);
    now = 60.0;
    EXPECT_EQ(backend.playingVoices(), std::vector<Voice>{loop});
    // A loop that is still running has no end time, so the result is an empty optional and not
    // some large number.
    EXPECT_EQ(backend.endTime(loop), std::nullopt);
}

// Runs each voice and music command once at known times, then compares the whole record, entry by
// entry and in order.
TEST_F(RecordingBackendTest, RecordsEveryCallWithItsTime) {
    std::string wav = files.writeSine("beep.wav", 1.0);
    std::string music = files.writeSine("music.wav", 3.0);
    Voice voice = backend.play(wav, true, 0.5f);
    now = 0.25;
    backend.pause(voice);
    now = 1.0;
    backend.resume(voice);
    backend.setVolume(voice, 0.75f);
    now = 1.5;
    backend.stop(voice);
    backend.playMusic(music, true);
    now = 2.0;
    backend.setMusicVolume(0.5f);
    backend.pauseMusic();
    backend.resumeMusic();
    backend.stopMusic();

    // The fields of a recorded call that are compared below. Those that do not apply to a call
    // stay at false or 0: the pause of a looping voice at volume 0.5 is still recorded with loop
    // false and volume 0. Music calls carry voice 0, and calls on a voice repeat the path it was
    // started with.
    struct Expected {
        Kind kind;
        double time;
        std::string path;
        Voice voice;
        bool loop;
        float volume;
    };
    const Expected expected[] = {
        {Kind::Play, 0.0, wav, voice, true, 0.5f},
        {Kind::Pause, 0.25, wav, voice, false, 0},
        {Kind::Resume, 1.0, wav, voice, false, 0},
        {Kind::SetVolume, 1.0, wav, voice, false, 0.75f},
        {Kind::Stop, 1.5, wav, voice, false, 0},
        {Kind::PlayMusic, 1.5, music, 0, true, 0},
        {Kind::SetMusicVolume, 2.0, music, 0, false, 0.5f},
        {Kind::PauseMusic, 2.0, music, 0, false, 0},
        {Kind::ResumeMusic, 2.0, music, 0, false, 0},
        {Kind::StopMusic, 2.0, music, 0, false, 0},
    };
    const auto& calls = backend.calls();
    // An ASSERT, because the loop runs over the recorded calls and would read past the end of
    // `expected` if there were more of them.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        // Exact comparison is fine: the time is the clock's value at the call, not a computed one.
        EXPECT_EQ(calls[i].time, expected[i].time);
        EXPECT_EQ(calls[i].path, expected[i].path);
        EXPECT_EQ(calls[i].voice, expected[i].voice);
        EXPECT_EQ(calls[i].loop, expected[i].loop);
        EXPECT_EQ(calls[i].volume, expected[i].volume);
    }
    // Starting music is a kind of its own and does not count as a Play.
    EXPECT_EQ(backend.callsOf(Kind::Play).size(), 1u);
    EXPECT_FLOAT_EQ(backend.volumeOf(voice), 0.75f);
    // Paused from 0.25 to 1.0, stopped at 1.5: 0.75 s were heard.
    EXPECT_DOUBLE_EQ(*backend.position(voice), 0.75);
}

TEST_F(RecordingBackendTest, AnEndlessRunKeepsTheLatestCallsAndEndedVoicesOnly) {
    // The limits are 8 calls and 4 ended voices.
    RecordingBackend small([this] { return now; }, {8, 4});
    const std::string wav = files.writeSine("beep.wav", 0.1);
    const Voice loop = small.play(wav, true, 1.0f);
    const Voice held = small.play(wav, false, 1.0f);
    small.pause(held);
    std::vector<Voice> ended;
    for (int i = 0; i < 1000; ++i) {
        // Each step of 1 s is longer than the 0.1 s sound, so every voice has ended before the
        // next one starts.
        now += 1.0;
        ended.push_back(small.play(wav, false, 1.0f));
    }
    // Moves past the end of the last voice too, so that all 1000 count as ended.
    now += 1.0;

    ASSERT_EQ(small.calls().size(), 8u);
    // In total 1003 calls were made: two plays, one pause and the 1000 plays of the loop. The last
    // 8 are therefore the plays numbered 992 to 999.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(small.calls()[i].voice, ended[992 + i]);
    // Sounds still going are never forgotten, however old.
    EXPECT_EQ(small.state(loop), PlaybackState::Playing);
    EXPECT_EQ(small.state(held), PlaybackState::Paused);
    EXPECT_EQ(small.pathOf(held), wav);
    // The four voices that ended last are still known. Number i was started at i + 1 and ran 0.1
    // s, so number 996 ended at 997.1.
    for (std::size_t i = 996; i < 1000; ++i) {
        EXPECT_EQ(small.pathOf(ended[i]), wav) << i;
        EXPECT_EQ(small.endTime(ended[i]), 1.0 * double(i + 1) + 0.1) << i;
    }
    // A forgotten voice gives an empty path and no end time instead of an error. ASSERT stops at
    // the first wrong one rather than printing hundreds.
    for (std::size_t i = 0; i < 990; ++i) ASSERT_EQ(small.pathOf(ended[i]), "") << i;
    EXPECT_EQ(small.endTime(ended.front()), std::nullopt);
}

TEST_F(RecordingBackendTest, AFileThatIsNoSoundGetsNoVoice) {
    std::string words = files.writeNotASound("words.mp3");
    EXPECT_FALSE(backend.load(words));
    // Voice 0 means that nothing was started. The attempt is recorded all the same, with voice 0,
    // so a test can see that it was made.
    EXPECT_EQ(backend.play(words, false, 1.0f), 0);
    ASSERT_EQ(backend.callsOf(Kind::Play).size(), 1u);
    EXPECT_EQ(backend.callsOf(Kind::Play)[0].voice, 0);
    EXPECT_FALSE(backend.playMusic(words, true));
    EXPECT_EQ(backend.musicState(), PlaybackState::Stopped);
}

TEST_F(RecordingBackendTest, VoicesAreNeverReused) {
    std::string wav = files.writeSine("beep.wav", 0.1);
    Voice first = backend.play(wav, false, 1.0f);
    now = 1.0;
    Voice second = backend.play(wav, true, 1.0f);
    EXPECT_NE(first, second);
    // The first voice ended at 0.1, long before this stop. Were its number given to the second
    // sound, the late call would cut that one off.
    backend.stop(first);
    EXPECT_EQ(backend.state(second), PlaybackState::Playing);
    EXPECT_EQ(backend.endTime(first), 0.1);  // its own end, not the late stop
}

TEST_F(RecordingBackendTest, MusicKeepsItsPlaceWhilePausedAndEndsUnlessLooping) {
    std::string once = files.writeSine("once.wav", 2.0);
    ASSERT_TRUE(backend.playMusic(once, false));
    now = 0.5;
    backend.pauseMusic();
    now = 3.0;
    EXPECT_EQ(backend.musicState(), PlaybackState::Paused);
    backend.resumeMusic();
    EXPECT_DOUBLE_EQ(*backend.musicPosition(), 0.5);
    // 0.5 s were heard before the pause and 1.5 s remain from the resume at 3.0, so the track ends
    // at 4.5.
    now = 4.49;
    EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    now = 4.5;
    EXPECT_EQ(backend.musicState(), PlaybackState::Stopped);

    ASSERT_TRUE(backend.playMusic(files.writeSine("loop.wav", 1.0), true));
    now = 100.0;
    EXPECT_EQ(backend.musicState(), PlaybackState::Playing);
    EXPECT_EQ(backend.musicPath(), files.path("loop.wav"));
}

}  // namespace
}  // namespace eng
