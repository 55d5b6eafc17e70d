// Sine and cosine of degrees against double-precision references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Angles.h"
#include "engine/base/Geometry.h"

using namespace eng;

namespace {

void expectCloseToReference(float degrees, double tolerance) {
    float s, c;
    sinCosDegrees(degrees, s, c);
    // Whole turns come off exactly in double, so the reference holds for huge angles too.
    const double r = std::fmod(double(degrees), 360.0) * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(s, std::sin(r), tolerance) << degrees;
    EXPECT_NEAR(c, std::cos(r), tolerance) << degrees;
}

}  // namespace

TEST(Angles, SineAndCosineOfDegreesMatchTheReferenceInEveryQuarterAndSign) {
    // Every quarter, both signs, the edges of the reduction (45 + k * 90) and many turns.
    for (float d = -1080.0f; d <= 1080.0f; d += 0.37f) expectCloseToReference(d, 3e-7);
    for (float d : {44.999f, 45.0f, 45.001f, 135.0f, -45.0f, -135.0f, 225.0f, 315.0f, 1e-6f, -1e-6f,
                    123456.7f, -98765.4f})
        expectCloseToReference(d, 3e-7);
    // Far past where a quarter-turn count would overflow.
    for (float d : {2.5e7f, -3e9f, 1e30f}) expectCloseToReference(d, 3e-7);
}

TEST(Angles, QuarterTurnsAreExact) {
    const struct {
        float degrees, sine, cosine;
    } cases[] = {{0, 0, 1},   {90, 1, 0},   {180, 0, -1},  {270, -1, 0},
                 {360, 0, 1}, {-90, -1, 0}, {-180, 0, -1}, {-270, 1, 0},
                 {450, 1, 0}, {-720, 0, 1}, {9000, 0, 1},  {90000, 0, 1}};
    for (const auto& k : cases) {
        float s, c;
        sinCosDegrees(k.degrees, s, c);
        EXPECT_EQ(s, k.sine) << k.degrees;
        EXPECT_EQ(c, k.cosine) << k.degrees;
    }
    // A node turned a quarter turn maps x onto -y exactly (clockwise in a y-up space).
    const Vec2 p = Affine::rotationDegrees(90).apply({2, 0});
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, -2.0f);
}

TEST(Angles, NotANumberStaysNotANumber) {
    float s = 0, c = 0;
    sinCosDegrees(std::numeric_limits<float>::quiet_NaN(), s, c);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_TRUE(std::isnan(c));
    sinCosDegrees(std::numeric_limits<float>::infinity(), s, c);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_TRUE(std::isnan(c));
}
