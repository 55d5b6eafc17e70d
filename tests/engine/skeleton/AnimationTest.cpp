/*
 * Samples single animations at fixed times, without an AnimationState, and compares bone and slot
 * values with numbers worked out by hand or by a brute-force curve. Posed parses the JSON once and
 * builds a new skeleton for each sample, so no sample depends on the one before it. The JSON comes
 * from skeltest::oneBone, and tests swap its version string where the reading of keys depends on
 * it. Curve shapes are checked both through a whole translate timeline and directly on eng::Curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/Skeleton.h"
#include "tests/engine/skeleton/SkeletonFixture.h"

using eng::Skeleton;

namespace {

// Poses a skeleton with animation `name` at time t (track 0).
struct Posed {
    // The parser writes its message into error while data is being initialised, so error has to be
    // declared before data; otherwise the string would not exist yet at that point.
    explicit Posed(const std::string& json)
        : data(skeltest::parse(json, skeltest::kBoxAtlas, &error)) {}
    // The returned bone lives in sk, which the next call replaces, so read it before sampling
    // again. The name has to be an animation in the data.
    eng::Bone& at(const std::string& name, float t) {
        sk = std::make_unique<Skeleton>(data);
        data->findAnimation(name)->apply(*sk, t, true);
        return sk->bones()[1];
    }
    std::string error;
    eng::RefPtr<eng::SkeletonData> data;
    std::unique_ptr<Skeleton> sk;
};

// The curve's height at share x of the span, found by walking the parametric curve finely
// (independent of the runtime's bisection).
float referenceBezier(float x, float cx1, float cy1, float cx2, float cy2) {
    // One coordinate of a cubic Bezier from 0 to 1: the start term vanishes and the end term is s
    // cubed, which leaves the two handles as inputs.
    auto b = [](double s, double p1, double p2) {
        return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
    };
    double best = 0, bestErr = 1e9;
    // s moves in steps of 0.000005, and the s whose x lies nearest the wanted one gives the
    // height. Handle x values between 0 and 1 make x rise with s, so there is a single match.
    for (int i = 0; i <= 200000; ++i) {
        double s = i / 200000.0, err = std::abs(b(s, cx1, cx2) - x);
        if (err < bestErr) bestErr = err, best = s;
    }
    return float(b(best, cy1, cy2));
}

}  // namespace

TEST(Animation, CurvesShapeTheSpanBetweenKeys) {
    const std::string translate = R"({"moves": {"bones": {"b": {"translate": [
        {"time": 0, "x": 0, "y": 10, CURVE},
        {"time": 2, "x": 100, "y": 30}]}}}})";
    // The placeholder follows a comma, so even the linear cases must supply a property: "unused"
    // keeps the JSON valid while giving no curve.
    auto with = [&](const std::string& curve, const std::string& version = "3.8.99") {
        std::string anim = translate;
        anim.replace(anim.find("CURVE"), 5, curve);
        std::string json = skeltest::oneBone(anim);
        json.replace(json.find("3.8.99"), 6, version);
        return json;
    };
    // 0.25 and 0.8 are the shares of the 2 s span reached at 0.5 s and 1.6 s.
    const float ease = referenceBezier(0.25f, 0.25f, 0.1f, 0.25f, 1.f);
    const float easeLate = referenceBezier(0.8f, 0.25f, 0.1f, 0.25f, 1.f);
    // The 4.x handles describe the same curve in other units: 0.25 x 2 s = 0.5 s, x heights 0.1 x
    // 100 = 10 and 1 x 100 = 100, y heights 10 + 0.1 x 20 = 12 and 10 + 1 x 20 = 30. That is why
    // the three bezier notations share one expected result at 0.5 s.
    struct Case {
        std::string json;
        float t, x, y;
    } cases[] = {
        {with(R"("unused": 0)"), 0.5f, 25, 15},
        {with(R"("unused": 0)"), 2.5f, 100, 30},  // after the last key it holds
        {with(R"("curve": "stepped")"), 1.99f, 0, 10},
        {with(R"("curve": "stepped")"), 2.f, 100, 30},
        {with(R"("curve": 0.25, "c2": 0.1, "c3": 0.25, "c4": 1)"), 0.5f, 100 * ease,
         10 + 20 * ease},
        {with(R"("curve": 0.25, "c2": 0.1, "c3": 0.25, "c4": 1)"), 1.6f, 100 * easeLate,
         10 + 20 * easeLate},
        // Before 3.8 the four handles came as an array.
        {with(R"("curve": [0.25, 0.1, 0.25, 1])", "3.7.94"), 0.5f, 100 * ease, 10 + 20 * ease},
        // 4.x: handles in seconds and values, one set per value (x, then y).
        {with(R"("curve": [0.5, 10, 0.5, 100, 0.5, 12, 0.5, 30])", "4.1.00"), 0.5f, 100 * ease,
         10 + 20 * ease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(c.json.find("\"time\": 0")) + " at " + std::to_string(c.t));
        Posed p(c.json);
        ASSERT_TRUE(p.data) << p.error;
        eng::Bone& b = p.at("moves", c.t);
        EXPECT_NEAR(b.x, c.x, 1e-3);
        EXPECT_NEAR(b.y, c.y, 1e-3);
    }
}

TEST(Animation, RotationTurnsTheShortWayInThreeEightAndRawInFour) {
    // Both property names carry the same number, so one text serves either version.
    const std::string anim = R"({"turn": {"bones": {"b": {"rotate": [
        {"time": 0, "angle": 350, "value": 350}, {"time": 1, "angle": 10, "value": 10}]}}}})";
    Posed short38(skeltest::oneBone(anim));
    ASSERT_TRUE(short38.data);
    // The short way from 350 to 10 is +20 degrees: halfway is 360, a quarter of the way 355.
    // remainder folds these to 0 and -5, so it does not matter which full turn the runtime
    // reports.
    float r = short38.at("turn", 0.5f).rotation;
    EXPECT_NEAR(std::remainder(r, 360.f), 0.f, 1e-3) << r;
    r = short38.at("turn", 0.25f).rotation;
    EXPECT_NEAR(std::remainder(r, 360.f), -5.f, 1e-3) << r;

    std::string json4 = skeltest::oneBone(anim);
    json4.replace(json4.find("3.8.99"), 6, "4.0.64");
    Posed raw4(json4);
    ASSERT_TRUE(raw4.data);
    // Raw interpolation takes the long way round: 350 + (10 - 350) / 2 = 180.
    EXPECT_NEAR(raw4.at("turn", 0.5f).rotation, 180.f, 1e-3);
}

TEST(Animation, BoneValuesAreRelativeToTheSetupPose) {
    Posed p(skeltest::oneBone(R"({"all": {"bones": {"b": {
        "rotate": [{"time": 0, "angle": 30}],
        "translate": [{"time": 0, "x": 5, "y": -5}],
        "scale": [{"time": 0, "x": 3, "y": 0.5}],
        "shear": [{"time": 0, "x": 10, "y": 20}]}}}})",
                              R"(, "x": 1, "y": 2, "rotation": 10, "scaleX": 2, "scaleY": 4,
                                    "shearX": 1, "shearY": 2)"));
    ASSERT_TRUE(p.data) << p.error;
    eng::Bone& b = p.at("all", 0.f);
    // Rotation, translation and shear are added to the setup value (10 + 30, 2 - 5, 1 + 10), while
    // scale is multiplied: 2 x 3 = 6 and 4 x 0.5 = 2.
    EXPECT_FLOAT_EQ(b.rotation, 40);
    EXPECT_FLOAT_EQ(b.x, 6);
    EXPECT_FLOAT_EQ(b.y, -3);
    EXPECT_FLOAT_EQ(b.scaleX, 6);
    EXPECT_FLOAT_EQ(b.scaleY, 2);
    EXPECT_FLOAT_EQ(b.shearX, 11);
    EXPECT_FLOAT_EQ(b.shearY, 22);
}

TEST(Animation, SlotColourIsAbsoluteAndAttachmentKeysSwitchWithoutBlending) {
    Posed p(skeltest::oneBone(R"({"blink": {"slots": {"s": {
        "color": [{"time": 0.5, "color": "ff000080"}, {"time": 1.5, "color": "0000ff"}],
        "attachment": [{"time": 1, "name": null}, {"time": 2, "name": "box"}]}}}})"));
    ASSERT_TRUE(p.data) << p.error;
    // A six-digit colour has an alpha of 1. At 1 s the colour is halfway between its keys at 0.5
    // and 1.5 s, so alpha is the mean of 128/255 and 1. The attachment goes away exactly at its
    // key at 1 s and stays away until 2 s.
    struct Case {
        float t;
        float r, g, b, a;
        bool attached;
    } cases[] = {
        {0.f, 1, 1, 1, 1, true},  // before the first keys: setup colour and attachment
        {0.5f, 1, 0, 0, 128 / 255.f, true},
        {1.f, 0.5f, 0, 0.5f, (128 / 255.f + 1) / 2, false},
        {1.9f, 0, 0, 1, 1, false},
        {2.f, 0, 0, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        p.at("blink", c.t);
        const eng::Slot& slot = p.sk->slots()[0];
        EXPECT_NEAR(slot.color.r, c.r, 1e-5);
        EXPECT_NEAR(slot.color.g, c.g, 1e-5);
        EXPECT_NEAR(slot.color.b, c.b, 1e-5);
        EXPECT_NEAR(slot.color.a, c.a, 1e-5);
        EXPECT_EQ(slot.attachment != nullptr, c.attached);
    }
    // The later of the two timelines decides: the attachment ends at 2 s, the colour at 1.5 s.
    EXPECT_FLOAT_EQ(p.data->findAnimation("blink")->duration, 2.f);
}

TEST(Animation, BeforeTheFirstKeyOnlyTheLowestTrackFallsBackToSetup) {
    Posed p(skeltest::oneBone(
        R"({"late": {"bones": {"b": {"translate": [{"time": 1, "x": 50}]}}}})", R"(, "x": 7)"));
    ASSERT_TRUE(p.data);
    Skeleton sk(p.data);
    // 99 differs from both the setup value 7 and the key's 50, so a bone left alone can be told
    // from one that was reset or keyed. Posed::at cannot show this, as it starts from a fresh
    // skeleton.
    sk.bones()[1].x = 99;
    p.data->findAnimation("late")->apply(sk, 0.5f, false);
    EXPECT_FLOAT_EQ(sk.bones()[1].x, 99);
    p.data->findAnimation("late")->apply(sk, 0.5f, true);
    EXPECT_FLOAT_EQ(sk.bones()[1].x, 7);
}

TEST(Curve, FollowsTheParametricCurveForEveryHandleShape) {
    // {0, 0, 1, 1} and the all-0.5 row give a straight line. {0.9, -0.5, 0.1, 1.5} dips below 0
    // and rises above 1. {1, 0, 0, 1} is vertical in the middle, where a tiny change of x moves
    // the height a lot.
    const float handles[][4] = {
        {0.25f, 0.1f, 0.25f, 1},  {0, 0, 1, 1}, {1, 0, 0, 1},
        {0.42f, 0, 0.58f, 1},     {0, 1, 1, 0}, {0.9f, -0.5f, 0.1f, 1.5f},
        {0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& h : handles) {
        eng::Curve c{eng::CurveType::Bezier, h[0], h[1], h[2], h[3]};
        for (float x : {0.f, 0.01f, 0.1f, 0.3f, 0.5f, 0.77f, 0.99f, 1.f})
            EXPECT_NEAR(c.apply(x), referenceBezier(x, h[0], h[1], h[2], h[3]), 1e-4)
                << h[0] << " " << h[1] << " " << h[2] << " " << h[3] << " at " << x;
    }
}
