/*
 * Checks the path from skeleton JSON to world space: bone matrices, the corners and texture
 * coordinates of region attachments, skin lookup, and what the JSON parser refuses or skips. Tests
 * build data through skeltest::parse, make a Skeleton from it, and call updateWorldTransform
 * before reading any matrix or corner. Expected numbers are worked out by hand with y pointing up
 * and angles counter-clockwise. The parser tests look at the error text or at captured log lines
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"
#include "tests/engine/skeleton/SkeletonFixture.h"

using eng::Skeleton;

namespace {

// Leaves room for float rounding: the cosine of 90 degrees, for one, does not come out as exactly
// 0.
constexpr float kEps = 1e-4f;

// list is spliced in as JSON objects separated by commas. The result has no slots or skins, which
// is enough for tests on bone matrices.
std::string bones(const std::string& list) {
    return R"({"skeleton": {"spine": "3.8.99"}, "bones": [)" + list + "]}";
}

// (a, c) is the bone's X axis in world space, (b, d) its Y axis and (x, y) its origin, so a local
// point (px, py) lands at (a * px + b * py + x, c * px + d * py + y). The parameter bb is the
// matrix's b, because b is the bone.
void expectMatrix(const eng::Bone& b, float a, float bb, float c, float d, float x, float y) {
    EXPECT_NEAR(b.a, a, kEps);
    EXPECT_NEAR(b.b, bb, kEps);
    EXPECT_NEAR(b.c, c, kEps);
    EXPECT_NEAR(b.d, d, kEps);
    EXPECT_NEAR(b.worldX, x, kEps);
    EXPECT_NEAR(b.worldY, y, kEps);
}

}  // namespace

TEST(Skeleton, PositiveRotationTurnsCounterClockwiseAndChildrenFollow) {
    auto data = skeltest::parse(bones(R"({"name": "root"},
        {"name": "up", "parent": "root", "x": 5, "rotation": 90},
        {"name": "left", "parent": "up", "x": 10, "rotation": 90})"));
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.updateWorldTransform();
    // "up" points along +y; its child sits 10 along that axis and points along -x.
    expectMatrix(sk.bones()[1], 0, -1, 1, 0, 5, 0);
    expectMatrix(sk.bones()[2], -1, 0, 0, -1, 5, 10);
    // A half turn may be reported as 180 or -180, depending on the sign of a rounding error near
    // 0, so the sign is ignored.
    EXPECT_NEAR(std::abs(sk.bones()[2].worldRotationX()), 180.f, kEps);
    // This bone points along -x, so 3 units along it lead from (5, 10) to (2, 10).
    eng::Vec2 p = sk.bones()[2].localToWorld({3, 0});
    EXPECT_NEAR(p.x, 2, kEps);
    EXPECT_NEAR(p.y, 10, kEps);
}

TEST(Skeleton, ScaleAndShearAreInheritedUnlessOnlyTranslation) {
    auto data = skeltest::parse(bones(R"({"name": "root"},
        {"name": "big", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 3},
        {"name": "child", "parent": "big", "x": 10, "y": 1},
        {"name": "free", "parent": "big", "x": 10, "transform": "onlyTranslation"},
        {"name": "sheared", "parent": "root", "shearX": 30, "shearY": -30})"));
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.updateWorldTransform();
    // big: X axis (0, 2), Y axis (-3, 0).
    expectMatrix(sk.bones()[1], 0, -3, 2, 0, 0, 0);
    // The child's offset runs along big's axes: 10 x (0, 2) + 1 x (-3, 0) = (-3, 20). With no
    // rotation or scale of its own, it takes over big's matrix unchanged.
    expectMatrix(sk.bones()[2], 0, -3, 2, 0, -3, 20);
    // Same place, but its own axes ignore the parent's rotation and scale.
    expectMatrix(sk.bones()[3], 1, 0, 0, 1, 0, 20);
    // Shear tilts each axis on its own: X at 30 degrees, Y at 60.
    const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
    // The Y axis starts at 90 degrees and shearY -30 brings it to 60. Its cosine is 0.5 and its
    // sine equals cos 30, which is why the same two constants fill both axes.
    expectMatrix(sk.bones()[4], c30, s30, s30, c30, 0, 0);
}

TEST(Skeleton, SkeletonScaleMirrorsAndPositionMovesTheRoot) {
    auto data = skeltest::parse(bones(R"({"name": "root", "x": 1},
        {"name": "arm", "parent": "root", "x": 10, "y": 5})"));
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.scaleX = -1;
    sk.x = 100;
    sk.y = 50;
    sk.updateWorldTransform();
    // The mirror acts on offsets inside the skeleton, not on its position: 100 - 1 = 99 for the
    // root and 100 - (1 + 10) = 89 for the arm. y is not mirrored, so the arm sits at 50 + 5.
    expectMatrix(sk.bones()[0], -1, 0, 0, 1, 99, 50);
    expectMatrix(sk.bones()[1], -1, 0, 0, 1, 89, 55);
}

TEST(Skeleton, RegionCornersFollowTheBoneAttachmentPlacementAndStripping) {
    const char* atlas =
        "p.png\nsize: 64,64\n"
        "box\n  xy: 0, 0\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n"
        "trim\n  xy: 30, 0\n  size: 16, 8\n  orig: 20, 10\n  offset: 2, 1\n";
    // The bone sends a local point (x, y) to (100 - y, 50 + x), so (-5, -5) becomes (105, 45). For
    // trim the quad starts at -10 + 2 = -8 across and -5 + 1 = -4 up, which lands at (104, 42). In
    // the last case scale comes before rotation: (-10, -5) is stretched to (-20, -5), turned to
    // (5, -20) and lands at (120, 55).
    struct Case {
        const char* key;
        const char* attachment;
        float corners[8];  // BL, TL, TR, BR in world space
    } cases[] = {
        // Bone at (100, 50) turned 90: bone-space corners (-5,-5) (-5,5) (15,5) (15,-5).
        {"box",
         R"("box": {"x": 5, "width": 20, "height": 10})",
         {105, 45, 95, 45, 95, 65, 105, 65}},
        // Stripped whitespace: left 2 and bottom 1 of the 20 x 10 picture are not packed.
        {"trim", R"("trim": {"width": 20, "height": 10})", {104, 42, 96, 42, 96, 58, 104, 58}},
        // Attachment scaled 2 along its x and turned 90 inside the bone, which turns 90 more.
        {"box",
         R"("box": {"rotation": 90, "scaleX": 2, "width": 20, "height": 10})",
         {120, 55, 120, 45, 80, 45, 80, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attachment);
        // The key is also written as the slot's setup attachment, so it has to match the name used
        // in the skin snippet.
        auto data = skeltest::parse(
            R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 100, "y": 50,
                "rotation": 90}],
              "slots": [{"name": "s", "bone": "b", "attachment": ")" +
                std::string(c.key) + R"("}],
              "skins": [{"name": "default", "attachments": {"s": {)" +
                c.attachment + "}}}]}",
            atlas);
        ASSERT_TRUE(data);
        Skeleton sk(data);
        sk.updateWorldTransform();
        const eng::Slot& slot = sk.slots()[0];
        ASSERT_TRUE(slot.attachment && slot.attachment->isDrawable());
        const eng::Bone& b = sk.bones()[1];
        float v[8];
        // The bone's matrix is passed in as plain numbers, so the corners are as current as the
        // last updateWorldTransform. Eight floats are written, an x and a y per corner.
        slot.attachment->computeWorldVertices(b.a, b.b, b.c, b.d, b.worldX, b.worldY, v);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], c.corners[i], kEps) << "value " << i;
    }
}

TEST(Skeleton, RotatedRegionsMapTheImageTopToTheFootprintsLeftEdge) {
    const char* atlas = "p.png\nsize: 64,64\nr\n  rotate: true\n  xy: 10, 20\n  size: 40, 20\n";
    // Skins are given here as an object keyed by name, while the other tests use an array. Both
    // shapes have to load.
    auto data = skeltest::parse(
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "r"}],
            "skins": {"default": {"s": {"r": {"width": 40, "height": 20}}}}})",
        atlas);
    ASSERT_TRUE(data);
    Skeleton sk(data);
    // Texture coordinates belong to the attachment and not to the pose, so they can be read
    // without updateWorldTransform.
    const float* uv = sk.slots()[0].attachment->uvs;
    // Footprint 20 wide x 40 tall on the 64 x 64 page. BL, TL, TR, BR of the image.
    const float u1 = 10 / 64.f, u2 = 30 / 64.f, v1 = 20 / 64.f, v2 = 60 / 64.f;
    // The image's top edge, TL to TR, has u1 throughout and runs from v2 to v1: the left side of
    // the footprint, read from its far end in v.
    const float expected[8] = {u2, v2, u1, v2, u1, v1, u2, v1};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(uv[i], expected[i], kEps) << "value " << i;
}

TEST(Skeleton, SkinsLookUpTheCurrentSkinBeforeTheDefault) {
    // "hat" is marked "skin", so it is active when the current skin lists it, as "red" does. Both
    // slots ask for the key "face", which each skin maps to its own attachment.
    auto data = skeltest::parse(
        R"({"bones": [{"name": "root"}, {"name": "hat", "parent": "root", "skin": true}],
            "slots": [{"name": "s", "bone": "root", "attachment": "face"},
                      {"name": "h", "bone": "hat", "attachment": "face"}],
            "skins": [{"name": "default", "attachments": {"s": {"face": {"width": 1, "height": 1,
                       "path": "box"}}}},
                      {"name": "red", "bones": ["hat"], "attachments": {
                         "s": {"face": {"name": "redface", "path": "box", "width": 2, "height": 2}},
                         "h": {"face": {"path": "box", "width": 3, "height": 3}}}}]})");
    ASSERT_TRUE(data);
    Skeleton sk(data);
    EXPECT_EQ(sk.slots()[0].attachment->name, "face");
    // The default skin has no entry for slot "h", so the lookup ends empty.
    EXPECT_EQ(sk.slots()[1].attachment, nullptr);
    EXPECT_FALSE(sk.bones()[1].active);
    // Changing the skin looks the attachments up again at once, with no reset needed. The
    // attachment reports the name given in the skin, "redface", and not the key "face" it was
    // found under.
    ASSERT_TRUE(sk.setSkin("red"));
    EXPECT_EQ(sk.slots()[0].attachment->name, "redface");
    EXPECT_EQ(sk.slots()[1].attachment->width, 3);
    EXPECT_TRUE(sk.bones()[1].active);
    // A failed change keeps the current skin: the reset that follows still resolves "face" through
    // "red".
    EXPECT_FALSE(sk.setSkin("blue"));
    sk.setToSetupPose();
    EXPECT_EQ(sk.slots()[0].attachment->name, "redface");
}

TEST(SkeletonJson, BrokenFilesAreRefusedWithAReason) {
    // The expected text is matched as a part of the message, so the wording around it may vary. A
    // number written as a string, "1", is refused and not converted.
    struct Case {
        std::string json;
        const char* error;
    } cases[] = {
        {"{\"bones\": [", "JSON error"},
        {"{\"bones\": [{\"name\": \"root\",}]}", "JSON error"},  // lax JSON
        {"[]", "not an object"},
        {std::string(200000, '['), "JSON error"},  // deep nesting is an error, not a crash
        {"{}", "no bones"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "zz"}]})", "parent \"zz\""},
        {R"({"bones": [{"name": "a", "x": "1"}]})", "\"x\" is not a number"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "q"}]})", "unknown bone"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})",
         "bad colour"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"q": {}}}}})",
         "unknown bone \"q\""},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": 3}}}}})",
         "not an array"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(skeltest::parse(c.json, skeltest::kBoxAtlas, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(SkeletonJson, UnsupportedPartsAreSkippedWithOneLineEach) {
    // The capture has to exist before the parse, since that is when the messages are logged.
    eng::LogCapture log;
    auto data = skeltest::parse(
        R"({"bones": [{"name": "root", "transform": "noScale"}],
            "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
            "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh"},
                       "m2": {"type": "mesh"}, "gone": {"width": 1, "height": 1}}}}],
            "animations": {"a": {"deform": {}, "bones": {"root": {"rotate": [{"time": 2}]}}},
                           "b": {"deform": {}}}})");
    ASSERT_TRUE(data);
    // Two mesh attachments give one line, and so do the "deform" blocks of two animations: a
    // repeated reason is not logged again. The missing region "gone" is reported too, yet loading
    // succeeds.
    EXPECT_EQ(log.count("Skeleton: test.json: mesh attachments are not drawn"), 1u);
    EXPECT_EQ(log.count("Skeleton: test.json: \"deform\" timelines are not supported"), 1u);
    EXPECT_TRUE(log.contains("Skeleton: test.json: no atlas region \"gone\""));
    EXPECT_TRUE(log.containsSubstring("\"noScale\" is treated as normal"));
    // The rotate key has a time and no angle, and still counts towards the duration.
    EXPECT_FLOAT_EQ(data->findAnimation("a")->duration, 2.f);
    Skeleton sk(data);
    // The mesh stays on the slot as an attachment that is not null, so code has to ask isDrawable
    // and not just test the pointer. With nothing drawable there are no bounds, and getBounds says
    // so by returning false.
    EXPECT_FALSE(sk.slots()[0].attachment->isDrawable());
    eng::Rect bounds;
    EXPECT_FALSE(sk.getBounds(bounds));
}
