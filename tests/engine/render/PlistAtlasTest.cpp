// Property-list sprite sheets of both packer formats, and the sheets we refuse.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/media/PlistAtlas.h"

using namespace eng;

namespace {

// Copies the characters by length, with no terminating zero added, so a parser that reads past the
// end of the text finds nothing there to stop it.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Puts the XML header and a root dict around the given text, so a test writes just key and value
// pairs. Fragments can be joined before the call: the frames below followed by a metadata entry
// become two sibling keys of one root.
std::string plist(const std::string& rootBody) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           rootBody + "</dict></plist>";
}

// Two frames and no metadata, so a test can add format 2, format 1 or nothing after them. The
// first frame is rotated and trimmed with tight integer text, the second has spaces inside the
// braces, fractions and a negative offset. bus.png comes before home.png both in the text and
// alphabetically, so indices 0 and 1 hold under either order.
const char* kFormat2Frames = R"(
  <key>frames</key>
  <dict>
    <key>bus.png</key>
    <dict>
      <key>frame</key><string>{{2,64},{28,26}}</string>
      <key>offset</key><string>{2,-2}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{4,5},{28,26}}</string>
      <key>sourceSize</key><string>{32,32}</string>
    </dict>
    <key>home.png</key>
    <dict>
      <key>frame</key><string>{{ 40, 2 }, { 16.5, 8 }}</string>
      <key>offset</key><string>{0.5, -37.5}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{16,8}</string>
    </dict>
  </dict>)";

}  // namespace

TEST(PlistAtlas, ReadsFormat2FramesWithRotationAndTrimming) {
    auto atlas = parsePlistAtlas(bytes(plist(std::string(kFormat2Frames) + R"(
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>realTextureFileName</key><string>sheet_real.png</string>
    <key>size</key><string>{256,128}</string>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>)")));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->format, 2);
    // Both file name keys are present with different values; the real name wins.
    EXPECT_EQ(atlas->textureFileName, "sheet_real.png");
    EXPECT_EQ(atlas->textureSize, Size(256, 128));
    ASSERT_EQ(atlas->frames.size(), 2u);
    const auto& bus = atlas->frames[0];
    EXPECT_EQ(bus.name, "bus.png");
    // The numbers are kept as written although the frame is rotated: width 28 and height 26 are
    // not swapped, so whoever draws the frame must allow for the rotation.
    EXPECT_EQ(bus.rect, Rect(2, 64, 28, 26));
    EXPECT_TRUE(bus.rotated);
    EXPECT_EQ(bus.offset, Vec2(2, -2));
    // The untrimmed size comes from sourceSize, 32 x 32, not from the 28 x 26 that is left on the
    // sheet.
    EXPECT_EQ(bus.originalSize, Size(32, 32));
    const auto& home = atlas->frames[1];
    // Parsing has to skip the spaces and keep the fractions. 16.5, 0.5 and -37.5 are exact in
    // binary floating point, so these comparisons need no tolerance.
    EXPECT_EQ(home.rect, Rect(40, 2, 16.5f, 8));
    EXPECT_FALSE(home.rotated);
    EXPECT_EQ(home.offset, Vec2(0.5f, -37.5f));
}

TEST(PlistAtlas, ReadsFormat3FramesWithAliases) {
    auto atlas = parsePlistAtlas(bytes(plist(R"(
  <key>frames</key>
  <dict>
    <key>star.png</key>
    <dict>
      <key>aliases</key><array><string>star_copy.png</string></array>
      <key>spriteOffset</key><string>{-1,3}</string>
      <key>spriteSize</key><string>{10,20}</string>
      <key>spriteSourceSize</key><string>{14,30}</string>
      <key>textureRect</key><string>{{5,6},{10,20}}</string>
      <key>textureRotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>3</integer>
    <key>pixelFormat</key><string>RGBA8888</string>
    <key>premultiplyAlpha</key><false/>
    <key>textureFileName</key><string>stars.png</string>
  </dict>)")));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->format, 3);
    EXPECT_EQ(atlas->textureFileName, "stars.png");
    // An alias stays in a list on its frame and does not add a frame of its own, so one entry with
    // one alias still counts as 1.
    ASSERT_EQ(atlas->frames.size(), 1u);
    const auto& f = atlas->frames[0];
    // The second format names its keys differently but fills the same fields: textureRect gives
    // the rect, spriteOffset the offset and spriteSourceSize the original size. The 14 x 30 below
    // shows that spriteSize, 10 x 20, is not mistaken for it.
    EXPECT_EQ(f.rect, Rect(5, 6, 10, 20));
    EXPECT_TRUE(f.rotated);
    EXPECT_EQ(f.offset, Vec2(-1, 3));
    EXPECT_EQ(f.originalSize, Size(14, 30));
    EXPECT_EQ(f.aliases, std::vector<std::string>{"star_copy.png"});
}

TEST(PlistAtlas, InfersTheFormatFromFrameKeysWithoutMetadata) {
    // With no metadata at all the sheet is still accepted: the "frame" key marks format 2, and the
    // texture name is left empty for the caller to deal with. Below, a "textureRect" key marks
    // format 3.
    auto atlas = parsePlistAtlas(bytes(plist(kFormat2Frames)));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->format, 2);
    EXPECT_TRUE(atlas->textureFileName.empty());
    auto f3 = parsePlistAtlas(bytes(plist(R"(<key>frames</key><dict><key>a.png</key><dict>
        <key>textureRect</key><string>{{0,0},{4,4}}</string></dict></dict>)")));
    ASSERT_TRUE(f3);
    EXPECT_EQ(f3->format, 3);
    EXPECT_EQ(f3->frames[0].originalSize, Size(4, 4));  // untrimmed when no source size
}

// Each case must fail and also give a reason. The older format case reuses frames that are read
// elsewhere in these tests, so the format number 1 is the one thing wrong with it; the malformed
// rect has three numbers where four are needed.
TEST(PlistAtlas, RefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"binary plist", "bplist00\x01\x02"},
        {"not xml", "<plist><dict><key>frames"},
        {"no frames",
         plist("<key>metadata</key><dict><key>format</key><integer>2</integer></dict>")},
        {"key without value", plist("<key>frames</key><dict><key>a.png</key></dict>")},
        {"older format",
         plist(std::string(kFormat2Frames) +
               "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>")},
        {"malformed rect", plist(R"(<key>frames</key><dict><key>a.png</key><dict>
            <key>frame</key><string>{{1,2},{3}}</string></dict></dict>)")},
        {"frame without rect", plist(R"(<key>frames</key><dict><key>a.png</key><dict>
            <key>rotated</key><false/></dict></dict>)")},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check of
        // the next.
        std::string error;
        EXPECT_FALSE(parsePlistAtlas(bytes(c.text), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PlistAtlas, DamagedSheetsAreRefusedOrReadButNeverCrash) {
    const std::string good = plist(kFormat2Frames);
    // The fixed seed gives the same 400 damaged sheets on every run, so a failure can be repeated.
    std::minstd_rand rng(7);
    for (int round = 0; round < 400; ++round) {
        std::string damaged = good;
        const int changes = 1 + int(rng() % 8);
        for (int c = 0; c < changes; ++c) {
            // The modulo needs a string that is not empty. At most 8 changes of at most 12 erased
            // characters remove 96, fewer than the XML header alone holds, so the size cannot
            // reach zero.
            const std::size_t at = rng() % damaged.size();
            switch (rng() % 3) {
                case 0:
                    // Any byte value may appear here, zero included; the text is handed on by
                    // length, so what follows a zero is parsed as well.
                    damaged[at] = char(rng() % 256);
                    break;
                case 1:
                    // erase stops at the end of the string when fewer characters are left than
                    // asked for, so a position near the end is fine.
                    damaged.erase(at, 1 + rng() % 12);
                    break;
                default:
                    // Inserts one of the six characters that carry the structure of the XML and of
                    // the brace lists; index 0 to 5 leaves out the literal's terminating zero.
                    damaged.insert(at, 1, "<>{},/"[rng() % 6]);
                    break;
            }
        }
        std::string error;
        // Reading must end either way (the sanitizer builds watch the memory); a refusal
        // always says why.
        if (!parsePlistAtlas(bytes(damaged), &error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}
