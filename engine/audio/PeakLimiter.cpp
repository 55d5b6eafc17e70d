#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr int kTaps = 8;    // history frames the interpolation reads
constexpr int kCentre = 3;  // the frame the detector measures: history[3], then toward [4]
constexpr int kPhases = 3;  // 1/4, 1/2 and 3/4 of the way to the next frame

// Windowed-sinc weights for the points between history[3] and history[4].
std::array<std::array<float, kTaps>, kPhases> interpolationWeights() {
    std::array<std::array<float, kTaps>, kPhases> weights{};
    for (int p = 0; p < kPhases; ++p) {
        const double fraction = (p + 1) / 4.0;
        double sum = 0;
        for (int t = 0; t < kTaps; ++t) {
            const double x = fraction - (t - kCentre);
            const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double window = 0.5 * (1 + std::cos(M_PI * x / 4.5));
            weights[std::size_t(p)][std::size_t(t)] = float(sinc * window);
            sum += sinc * window;
        }
        for (float& w : weights[std::size_t(p)]) w = float(w / sum);
    }
    return weights;
}

}  // namespace

PeakLimiter::PeakLimiter(const Options& options)
    : options_(options),
      ceiling_(float(std::pow(10.0, options.ceilingDb / 20.0))),
      releaseStep_(
          float(std::exp(-1.0 / (std::max(1e-3f, options.releaseSeconds) * options.rate)))),
      lookAhead_(std::max(1, int(std::lround(options.lookAheadSeconds * options.rate)))),
      latency_(lookAhead_ - 1 + (kTaps - 1 - kCentre)),
      history_(std::size_t(kTaps * options.channels), 0.0f),
      delay_(std::size_t(lookAhead_ * options.channels), 0.0f),
      wanted_(std::size_t(lookAhead_), 1.0f),
      ramp_(std::size_t(lookAhead_), 1.0f),
      rampSum_(lookAhead_) {}

float PeakLimiter::truePeakOfNewest() const {
    static const auto weights = interpolationWeights();
    const int channels = options_.channels;
    float peak = 0;
    for (int c = 0; c < channels; ++c) {
        peak = std::max(peak, std::abs(history_[std::size_t(kCentre * channels + c)]));
        for (const auto& phase : weights) {
            float value = 0;
            for (int t = 0; t < kTaps; ++t)
                value += phase[std::size_t(t)] * history_[std::size_t(t * channels + c)];
            peak = std::max(peak, std::abs(value));
        }
    }
    return peak;
}

void PeakLimiter::step(float* frame) {
    const auto channels = std::size_t(options_.channels);
    std::copy(history_.begin() + std::ptrdiff_t(channels), history_.end(), history_.begin());
    float* newest = history_.data() + history_.size() - channels;
    for (std::size_t c = 0; c < channels; ++c) newest[c] = frame[c] * options_.makeupGain;

    // The gain each measured point asks for; the lowest over the look-ahead holds, and
    // recovers at the release rate once the peak is past.
    // A point between two frames is made of both frames' gains: each frame answers for the
    // stretch before it as well as the one after.
    const float newPeak = truePeakOfNewest();
    const float peak = std::max(newPeak, lastPeak_);
    lastPeak_ = newPeak;
    const std::size_t slot = at_ % std::size_t(lookAhead_);
    wanted_[slot] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    const float lowest = *std::min_element(wanted_.begin(), wanted_.end());
    held_ = std::min(lowest, 1.0f - (1.0f - held_) * releaseStep_);
    // Averaged over the look-ahead, the gain reaches each peak's value by the time the
    // peak comes out of the delay, as a ramp rather than a step.
    rampSum_ += held_ - ramp_[slot];
    ramp_[slot] = held_;
    if (slot == 0) {
        rampSum_ = 0;
        for (float g : ramp_) rampSum_ += g;
    }
    gain_ = float(std::min(1.0, rampSum_ / lookAhead_));

    // The frame measured now waits a look-ahead less one frame, so that the gain has
    // ramped down over every wish that came after it.
    const float* measured = history_.data() + std::size_t(kCentre) * channels;
    std::copy(measured, measured + channels, delay_.begin() + std::ptrdiff_t(slot * channels));
    const float* leaving = delay_.data() + ((at_ + 1) % std::size_t(lookAhead_)) * channels;
    for (std::size_t c = 0; c < channels; ++c)
        frame[c] = std::clamp(leaving[c] * gain_, -1.0f, 1.0f);
    ++at_;
}

void PeakLimiter::process(float* interleaved, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) step(interleaved + i * std::size_t(options_.channels));
}

void PeakLimiter::process(std::int16_t* interleaved, std::size_t frames) {
    const auto channels = std::size_t(options_.channels);
    std::array<float, 8> frame{};
    if (channels > frame.size()) return;
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t* samples = interleaved + i * channels;
        for (std::size_t c = 0; c < channels; ++c) frame[c] = samples[c] / 32768.0f;
        step(frame.data());
        for (std::size_t c = 0; c < channels; ++c)
            samples[c] =
                std::int16_t(std::clamp(std::lround(frame[c] * 32768.0f), -32768L, 32767L));
    }
}

}  // namespace eng
