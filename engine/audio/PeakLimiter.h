// A look-ahead peak limiter for the final mix: the input is first raised by a make-up gain
// (the mixer mixes with headroom so that its own sums do not clip), then every peak that
// would pass the ceiling, between samples too (4x oversampled), is met by a gain that ramps
// down over the look-ahead before it and recovers slowly after it. Below the ceiling the
// signal passes untouched, delayed by the look-ahead. No dependencies. Not thread-safe: one
// caller at a time (the mixer's audio thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class PeakLimiter {
  public:
    struct Options {
        int rate = 44100;  // frames per second
        int channels = 2;  // interleaved
        float makeupGain = 1.0f;
        // Below -1 dBTP by a margin for the interpolation's own error and 16-bit rounding.
        float ceilingDb = -1.4f;
        float lookAheadSeconds = 0.002f;
        // Short enough to be back before the next word, long enough not to pump on a voice.
        float releaseSeconds = 0.25f;
    };

    explicit PeakLimiter(const Options& options);

    // In place; frames are samples per channel.
    void process(float* interleaved, std::size_t frames);
    void process(std::int16_t* interleaved, std::size_t frames);

    // The gain applied to the last frame given out (1 when nothing was limited).
    float gain() const { return gain_; }
    // Frames by which the output lags the input.
    int latencyFrames() const { return latency_; }

  private:
    void step(float* frame);
    float truePeakOfNewest() const;

    Options options_;
    float ceiling_;
    float releaseStep_;
    int lookAhead_;
    int latency_;
    // Input history for the interpolation (8 frames per channel, newest last).
    std::vector<float> history_;
    // Delay line of raised input frames, and the gains wanted over the look-ahead.
    std::vector<float> delay_;
    std::vector<float> wanted_;
    std::vector<float> ramp_;
    std::size_t at_ = 0;
    float lastPeak_ = 0.0f;
    float held_ = 1.0f;
    double rampSum_;
    float gain_ = 1.0f;
};

}  // namespace eng
