/*
 * Parses atlas text held in strings and checks the pages, regions and texture coordinates that
 * come out. With nullptr as the loader the page size comes from the text, while a loader from the
 * fixture supplies a picture whose own size counts. Text that cannot be read has to give an empty
 * result and a message.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"
#include "tests/engine/skeleton/SkeletonFixture.h"

using eng::Atlas;

namespace {

// The layout matters here as well as the property names: a blank first line, CRLF line ends, tabs,
// and a space after the colon must not leak into names or numbers.
const char* kLegacy =
    "\r\n"
    "pics.png\r\n"
    "size: 128,64\r\n"
    "format: RGBA8888\r\n"
    "filter: Linear,Linear\r\n"
    "repeat: none\r\n"
    "wheel\r\n"
    "\trotate: true\r\n"
    "\txy: 10, 20\r\n"
    "\tsize: 30, 16\r\n"
    "\torig: 34, 18\r\n"
    "\toffset: 1, 2\r\n"
    "\tindex: -1\r\n";

// bounds joins xy and size, offsets joins offset and orig, and rotate is given in degrees. The
// numbers equal those in kLegacy.
const char* kNewer =
    "pics.png\n"
    "size:128,64\n"
    "filter:Linear,Linear\n"
    "pma:true\n"
    "wheel\n"
    "bounds:10,20,30,16\n"
    "offsets:1,2,34,18\n"
    "rotate:90\n";

}  // namespace

TEST(Atlas, BothRegionSyntaxesReadTheSameRegion) {
    for (const char* text : {kLegacy, kNewer}) {
        SCOPED_TRACE(text);
        std::string error;
        auto atlas = Atlas::parse(text, "dir/", nullptr, &error);
        ASSERT_TRUE(atlas) << error;
        ASSERT_EQ(atlas->pages().size(), 1u);
        EXPECT_EQ(atlas->pages()[0]->imagePath, "dir/pics.png");
        const eng::AtlasRegion* r = atlas->findRegion("wheel");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->page, atlas->pages()[0].get());
        EXPECT_EQ((std::vector<int>{r->x, r->y, r->width, r->height}),
                  (std::vector<int>{10, 20, 30, 16}));
        EXPECT_EQ((std::vector<int>{r->offsetX, r->offsetY, r->originalWidth, r->originalHeight}),
                  (std::vector<int>{1, 2, 34, 18}));
        EXPECT_TRUE(r->rotated);
        // Rotated: the footprint on the page is 16 wide and 30 tall.
        EXPECT_FLOAT_EQ(r->u1, 10 / 128.f);
        EXPECT_FLOAT_EQ(r->v1, 20 / 64.f);
        EXPECT_FLOAT_EQ(r->u2, 26 / 128.f);
        EXPECT_FLOAT_EQ(r->v2, 50 / 64.f);
    }
}

TEST(Atlas, MissingOrigDefaultsToThePackedSizeAndPagesSplitAtBlankLines) {
    // The line after a blank one names a page. Without that rule "b.png" would be taken for
    // another region of a.png.
    auto atlas = Atlas::parse(
        "a.png\nsize: 32,32\none\n  xy: 0, 0\n  size: 8, 4\n\nb.png\nsize: 16,16\ntwo\n"
        "  xy: 1, 1\n  size: 2, 2\n  index: 3\n",
        "", nullptr);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 2u);
    const eng::AtlasRegion* one = atlas->findRegion("one");
    const eng::AtlasRegion* two = atlas->findRegion("two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->originalWidth, 8);
    EXPECT_EQ(one->originalHeight, 4);
    EXPECT_EQ(two->page, atlas->pages()[1].get());
    EXPECT_EQ(two->index, 3);
    // (1 + 2) / 16 uses the width of the region's own page, not the 32 of the first one.
    EXPECT_FLOAT_EQ(two->u2, 3 / 16.f);
}

TEST(Atlas, TextureCoordinatesComeFromTheRealPictureSize) {
    eng::LogCapture log;
    auto atlas = Atlas::parse(skeltest::kBoxAtlas, "", skeltest::sizedPages(128, 128));
    ASSERT_TRUE(atlas);
    // The right edge is at 2 + 20 = 22, divided by the loaded picture's 128 and not the 64 in the
    // text. The mismatch is logged and does not stop the parse.
    EXPECT_FLOAT_EQ(atlas->findRegion("box")->u2, 22 / 128.f);
    EXPECT_TRUE(log.containsSubstring("box.png is 128x128, the atlas says 64x64"));
}

TEST(Atlas, MalformedTextIsRefusedWithTheLine) {
    // Lines count from 1. "xy: 1" is refused because the property needs two numbers.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no pages"},
        {"size: 2, 2\n", "line 1: property before the first page name"},
        {"p.png\nsize: 2, x\n", "line 2: bad page size"},
        {"p.png\nr\n  xy: 1\n", "line 3: bad value for xy"},
        {"p.png\nr\n  rotate: sideways\n", "line 3: bad value for rotate"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Atlas::parse(c.text, "", nullptr, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
