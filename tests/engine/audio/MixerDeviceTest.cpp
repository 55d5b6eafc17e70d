#include "engine/audio/MixerDevice.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "SoundFixtures.h"
#include "TruePeak.h"
#include "engine/audio/SdlMixerBackend.h"

namespace eng {
namespace {

// SDL's disk driver writes what the device would play, in real time, to a file: the mix as
// it leaves the program, limiter and all.
class MixerDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // The recording, 16-bit mono.
    test::Signal recorded() const {
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        test::Signal out;
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
        for (std::size_t i = 0; i < bytes.size() / 2; ++i) out.push_back(samples[i] / 32768.0f);
        return out;
    }

    test::SoundFixtures files;
    std::string recording = files.path("mix.raw");
};

void playFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Four sounds near full scale at once would sum to three times full scale. Out of the
// device the sum stays at or under -1 dBTP, while a sound playing alone afterwards comes out
// at its own level, neither halved by the mixing headroom nor touched by the limiter.
TEST_F(MixerDeviceTest, TheMixLeavesAtOrUnderMinusOneDbTruePeakAndALoneSoundAtItsLevel) {
    std::vector<std::string> loud;
    for (double frequency : {440.0, 554.0, 659.0, 880.0})
        loud.push_back(files.writeSine("loud" + std::to_string(int(frequency)) + ".wav", 0.5, 44100,
                                       frequency, 26000));
    const std::string quiet = files.writeSine("quiet.wav", 0.4, 44100, 330, 8000);
    {
        SdlMixerBackend backend;
        for (const auto& path : loud) ASSERT_TRUE(backend.load(path));
        ASSERT_TRUE(backend.load(quiet));
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 1) << "every sound of the game is mono";
        for (const auto& path : loud) ASSERT_GT(backend.play(path, false, 1.0f), 0);
        playFor(1.6);  // past the limiter's release
        ASSERT_GT(backend.play(quiet, false, 1.0f), 0);
        playFor(0.7);
    }
    const test::Signal mix = recorded();
    ASSERT_GT(mix.size(), 44100u);
    // The loud part, then the quiet one, found by where the sound starts.
    std::size_t start = 0;
    while (start < mix.size() && std::abs(mix[start]) < 1e-3f) ++start;
    ASSERT_LT(start + 44100, mix.size());
    const test::Signal loudPart(mix.begin() + std::ptrdiff_t(start),
                                mix.begin() + std::ptrdiff_t(start + 30000));
    EXPECT_LE(test::truePeak(loudPart), 0.8912509);
    EXPECT_GT(test::truePeak(loudPart), 0.7) << "limited, not silenced";
    std::size_t quietStart = start + 30000;
    while (quietStart < mix.size() && std::abs(mix[quietStart]) < 1e-3f) ++quietStart;
    ASSERT_LT(quietStart + 8000, mix.size()) << "the lone sound is in the recording";
    float quietPeak = 0;
    for (std::size_t i = quietStart + 2000; i < quietStart + 8000; ++i)
        quietPeak = std::max(quietPeak, std::abs(mix[i]));
    EXPECT_NEAR(quietPeak, 8000 / 32768.0f, 0.01f);
}

}  // namespace
}  // namespace eng
