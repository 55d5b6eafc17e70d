// Sine and cosine of an angle in degrees, for the transforms of every turned node: the
// angle is brought to within 45 degrees of a quarter turn exactly, so multiples of 90
// degrees give exact 0 and 1, and short polynomials do the rest (within a float's last bit
// or two, without a library call). Any thread (pure maths).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace eng {

inline void sinCosDegrees(float degrees, float& sine, float& cosine) {
    constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;
    // Past this the quarter-turn count no longer fits the reduction below; whole turns come
    // off exactly first (not a number and infinity stay not a number).
    if (!(std::fabs(degrees) < 1.0e7f)) {
        degrees = std::fmod(degrees, 360.0f);
        if (std::isnan(degrees)) {
            sine = cosine = degrees;
            return;
        }
    }
    const float turns = degrees * (1.0f / 90.0f);
    const int quarter = int(turns + (turns >= 0 ? 0.5f : -0.5f));
    const float x = (degrees - float(quarter) * 90.0f) * kRadiansPerDegree;  // within +-pi/4
    const float x2 = x * x;
    const float s =
        x + x * x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880))));
    const float c = 1 + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
    // The quarter turn picks which is which and their signs, without branches: turned
    // sprites come in any order, so a branch here would be missed half the time.
    const std::uint32_t sb = std::bit_cast<std::uint32_t>(s), cb = std::bit_cast<std::uint32_t>(c);
    const std::uint32_t swap = 0u - std::uint32_t(quarter & 1);
    const std::uint32_t sineSign = std::uint32_t(quarter & 2) << 30;
    const std::uint32_t cosineSign = std::uint32_t((quarter + 1) & 2) << 30;
    sine = std::bit_cast<float>(((sb & ~swap) | (cb & swap)) ^ sineSign);
    cosine = std::bit_cast<float>(((cb & ~swap) | (sb & swap)) ^ cosineSign);
}

}  // namespace eng
