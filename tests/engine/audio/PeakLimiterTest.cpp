#include "engine/audio/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "TruePeak.h"

namespace eng {
namespace {

constexpr int kRate = 44100;
constexpr double kMinusOneDb = 0.8912509;  // -1 dBTP

using test::Signal;
using test::truePeak;
using Source = std::function<double(double seconds)>;

// Faded in and out over 20 ms, as sounds are: a sound cut off at full level would ring past
// full scale in any reconstruction, limited or not.
Signal render(const Source& source, double seconds) {
    Signal out(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double edge = std::min({1.0, t / 0.02, (seconds - t) / 0.02});
        out[i] = float(source(t) * std::pow(std::sin(M_PI / 2 * edge), 2));
    }
    return out;
}

// A voice-like line: a 180 Hz tone with harmonics in syllables of 0.25 s, peaking near
// -3 dBFS, as a narration file does on its own.
double narration(double t) {
    double syllable = std::pow(std::sin(M_PI * std::fmod(t, 0.25) / 0.25), 2);
    double tone = 0;
    for (int k = 1; k <= 5; ++k) tone += std::sin(2 * M_PI * 180 * k * t + k) / k;
    return 0.45 * syllable * tone;
}

// A horn-like burst: a bright square-ish tone near full scale.
double burst(double t, double from, double to) {
    if (t < from || t >= to) return 0;
    double tone = 0;
    for (int k = 1; k <= 9; k += 2) tone += std::sin(2 * M_PI * 523 * k * t) / k;
    return 0.8 * tone;
}

PeakLimiter monoLimiter(float makeup = 1.0f) {
    PeakLimiter::Options options;
    options.rate = kRate;
    options.channels = 1;
    options.makeupGain = makeup;
    return PeakLimiter(options);
}

// Overlapping sounds whose sum passes full scale, the intersample peak of a quarter-rate
// sine whose samples stay at 0.71, a lone full-scale click and a square wave 6 dB over full
// scale: all come out at or under -1 dBTP.
TEST(PeakLimiter, KeepsEveryKindOfPeakUnderMinusOneDbTruePeak) {
    struct Case {
        const char* name;
        Source source;
    };
    const std::vector<Case> cases = {
        {"narration under a horn and a card sound",
         [](double t) { return narration(t) + burst(t, 0.2, 0.4) + burst(t * 1.5, 0.45, 0.75); }},
        {"intersample sine",
         [](double t) { return std::sin(2 * M_PI * kRate / 4 * t + M_PI / 4); }},
        {"click", [](double t) { return std::abs(t - 0.3) < 0.5 / kRate ? 1.0 : 0.0; }},
        {"square over full scale",
         [](double t) { return std::fmod(t * 200, 1.0) < 0.5 ? 2.0 : -2.0; }},
    };
    for (const Case& c : cases) {
        Signal x = render(c.source, 0.7);
        PeakLimiter limiter = monoLimiter();
        limiter.process(x.data(), x.size());
        EXPECT_LE(truePeak(x), kMinusOneDb) << c.name;
        EXPECT_GT(truePeak(x), 0.5) << c.name << ": limited, not silenced";
    }
}

// The mixer mixes at half level; the limiter gives the level back. A narration alone (under
// the ceiling) passes exactly, only delayed: no gain change rides on it. Under an
// overlapping burst the gain dips, then comes back steadily to 1 once the burst is over,
// never dipping again on the narration alone (no pumping).
TEST(PeakLimiter, LeavesANarrationAloneAndRecoversSmoothlyAfterABurst) {
    const double burstFrom = 0.5, burstTo = 0.8;
    Signal mixed =
        render([&](double t) { return 0.5 * (narration(t) + burst(t, burstFrom, burstTo)); }, 2.2);
    const Signal input = mixed;
    PeakLimiter limiter = monoLimiter(2.0f);
    const int latency = limiter.latencyFrames();
    ASSERT_GT(latency, 0);
    std::vector<float> gains;
    for (float& sample : mixed) {
        limiter.process(&sample, 1);
        gains.push_back(limiter.gain());
    }
    auto frame = [](double seconds) { return std::size_t(seconds * kRate); };
    for (std::size_t i = std::size_t(latency); i < frame(burstFrom); ++i)
        ASSERT_FLOAT_EQ(mixed[i], 2.0f * input[i - std::size_t(latency)]) << "frame " << i;
    const float lowest = *std::min_element(gains.begin(), gains.end());
    EXPECT_LT(lowest, 0.7f) << "the burst is limited";
    // After the burst has left the delay, the gain only rises, and is whole within a second.
    const std::size_t after = frame(burstTo) + std::size_t(latency) + 1;
    for (std::size_t i = after + 1; i < gains.size(); ++i)
        ASSERT_GE(gains[i], gains[i - 1] - 1e-6f) << i;
    EXPECT_GT(gains[frame(burstTo + 1.2)], 0.99f);
}

// The 16-bit path the mixer uses: interleaved stereo, a sum clipped by nothing but the
// limiter, one channel loud and the other quiet; both take the same gain.
TEST(PeakLimiter, LimitsInterleavedSixteenBitStereoWithOneGainForBothChannels) {
    PeakLimiter::Options options;
    options.rate = kRate;
    options.channels = 2;
    options.makeupGain = 2.0f;
    PeakLimiter limiter(options);
    std::vector<std::int16_t> stereo;
    for (int i = 0; i < kRate / 2; ++i) {
        double t = double(i) / kRate;
        stereo.push_back(std::int16_t(30000 * std::sin(2 * M_PI * 300 * t)));
        stereo.push_back(std::int16_t(3000 * std::sin(2 * M_PI * 300 * t)));
    }
    limiter.process(stereo.data(), stereo.size() / 2);
    Signal left, right;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        left.push_back(stereo[i] / 32768.0f);
        right.push_back(stereo[i + 1] / 32768.0f);
    }
    EXPECT_LE(truePeak(left), kMinusOneDb);
    const std::size_t settled = left.size() / 2;
    int compared = 0;
    for (std::size_t i = settled; i < left.size(); i += 97) {
        if (std::abs(right[i]) < 0.05f) continue;
        EXPECT_NEAR(left[i] / right[i], 10.0f, 0.15f) << i;
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

}  // namespace
}  // namespace eng
