// Text laid out and drawn with a real TrueType face (Nanum Gothic, which has Hangul).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/FontCache.h"
#include "engine/media/FontRasterizer.h"
#include "tests/support/SystemFont.h"

using namespace eng;

namespace {

RefPtr<Font> font(int size = 24) {
    return FontCache::shared().font(testsupport::kSystemFont, size);
}

// Lays out and rasterizes with one font and one style, so the picture matches the layout handed
// back through layoutOut. The size is the default 24 from font(), which the tests that open the
// face directly must match.
TextImage draw(const std::string& text, const TextStyle& style, TextLayout* layoutOut = nullptr) {
    auto f = font();
    TextLayout l = FontRasterizer::layout(*f, text, style);
    if (layoutOut) *layoutOut = l;
    return FontRasterizer::rasterize(*f, l, style);
}

// Pixels are packed row by row from the top-left, four bytes each with no row padding. At width
// 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. There is no bounds check, so x and y must
// lie inside the picture.
Color4B at(const TextImage& img, int x, int y) {
    const auto* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Columns (or rows) of the picture holding any pixel of exactly this colour.
int countPixels(const TextImage& img, Color4B c) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += at(img, x, y) == c;
    return n;
}

// Scans column by column, so the first hit is the leftmost one. Pixels at half coverage or fainter
// don't count, and a picture without ink gives -1.
int inkLeft(const TextImage& img) {
    for (int x = 0; x < img.width; ++x)
        for (int y = 0; y < img.height; ++y)
            if (at(img, x, y).a > 128) return x;
    return -1;
}

}  // namespace

TEST(FontRasterizer, OneLineIsAsWideAsTheFaceDrawsItAndOneLineTall) {
    auto f = font();
    ASSERT_TRUE(f);
    TextLayout l = FontRasterizer::layout(*f, "Hello bus", {});
    int w = 0, h = 0;
    // Opened apart from the cache, at the size font() uses, to measure the same text without going
    // through the layout code.
    TTF_Font* raw = TTF_OpenFont(testsupport::kSystemFont, 24);
    TTF_SizeUTF8(raw, "Hello bus", &w, &h);
    TTF_CloseFont(raw);
    EXPECT_NEAR(l.width, w, 2);
    EXPECT_EQ(l.height, f->height());
    EXPECT_EQ(l.lines.size(), 1u);
    // Empty text must give a 0 x 0 picture, not one that is a line tall.
    TextImage empty = draw("", {});
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
}

TEST(FontRasterizer, FixedWidthWrapsAtSpacesAndKeepsEveryLineInside) {
    TextStyle style;
    // A height of 0 leaves the height free to grow with the number of lines; 150 is the wrapping
    // width.
    style.dimensions = {150, 0};
    TextLayout l;
    TextImage img = draw("the red bus and the blue bus stop at the park", style, &l);
    ASSERT_GE(l.lines.size(), 3u);
    // The picture takes the full wrapping width even when its longest line is shorter.
    EXPECT_EQ(img.width, 150);
    for (const auto& line : l.lines) {
        EXPECT_LE(line.width, 150.f);
        // The space at which a line was broken must not start the next line, where it would shift
        // the left edge.
        EXPECT_NE(line.glyphs.front().c, U' ');
    }
    auto f = font();
    // Every line but the last adds one lineSkip and the last adds a full height, so three lines
    // give 2 * lineSkip + height.
    EXPECT_EQ(img.height, int(l.lines.size() - 1) * f->lineSkip() + f->height());
    // A word longer than the width is broken between characters rather than overflowing.
    TextLayout longWord = FontRasterizer::layout(*f, "abcdefghijklmnopqrstuvwxyzabcdefghij", style);
    EXPECT_GE(longWord.lines.size(), 2u);
    for (const auto& line : longWord.lines) EXPECT_LE(line.width, 150.f);
}

TEST(FontRasterizer, KoreanTextHasInkAndWraps) {
    TextStyle style;
    style.textColor = {73, 42, 21, 255};
    TextImage one = draw("버스를 타요", style);
    EXPECT_GT(one.width, 40);
    // An exact match needs full coverage, as the blended edges have a lower alpha. The count
    // therefore shows solid strokes, not just faint traces.
    EXPECT_GT(countPixels(one, {73, 42, 21, 255}), 50);
    style.dimensions = {60, 0};
    TextLayout l;
    draw("버스를 타요 빨간 버스", style, &l);
    EXPECT_GE(l.lines.size(), 2u);
}

// Extra kerning goes between glyphs, not after the last: five letters have four gaps, and 4 * 3 =
// 12. A set lineHeight replaces lineSkip as the step between lines, while the last line still adds
// the font's own height.
TEST(FontRasterizer, KerningAndLineHeightChangeTheSize) {
    auto f = font();
    TextStyle plain, spaced, tall;
    spaced.additionalKerning = 3;
    tall.lineHeight = 60;
    const std::string text = "ABCDE";
    EXPECT_EQ(FontRasterizer::layout(*f, text, spaced).width,
              FontRasterizer::layout(*f, text, plain).width + 12);
    EXPECT_EQ(FontRasterizer::layout(*f, "one\ntwo", tall).height, 60 + f->height());
    EXPECT_EQ(FontRasterizer::layout(*f, "one\ntwo", plain).height, f->lineSkip() + f->height());
}

TEST(FontRasterizer, AlignmentMovesLinesWithinTheWidth) {
    TextStyle left, centre, right;
    left.dimensions = centre.dimensions = right.dimensions = {300, 0};
    centre.hAlign = TextHAlign::Center;
    right.hAlign = TextHAlign::Right;
    TextLayout l;
    TextImage a = draw("bus", left), b = draw("bus", centre, &l), c = draw("bus", right);
    // The width of the line itself, not the 300 of the picture. It holds for all three pictures
    // because alignment doesn't change how wide "bus" is.
    const float w = l.lines[0].width;
    // Subtracting the left-aligned ink position cancels the blank space before the "b". What
    // remains is the shift: half of the spare width when centred, all of it when right-aligned.
    // The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(inkLeft(b) - inkLeft(a), (300 - w) / 2, 1.5);
    EXPECT_NEAR(inkLeft(c) - inkLeft(a), 300 - w, 1.5);
}

TEST(FontRasterizer, OutlineAndShadowAreDrawnAroundAndBelowTheText) {
    TextStyle style;
    style.textColor = {255, 255, 255, 255};
    TextImage plain = draw("Hi", style);
    style.outlineWidth = 2;
    style.outlineColor = {255, 0, 0, 255};
    TextImage outlined = draw("Hi", style);
    // An outline of 2 adds 2 pixels on each of the four sides, hence 4 in both directions.
    EXPECT_EQ(outlined.width, plain.width + 4);
    EXPECT_EQ(outlined.height, plain.height + 4);
    EXPECT_GT(countPixels(outlined, {255, 0, 0, 255}), 40);
    EXPECT_EQ(countPixels(plain, {255, 0, 0, 255}), 0);
    // The text colour must survive on top of the outline, which would otherwise swallow the thin
    // strokes.
    EXPECT_GT(countPixels(outlined, {255, 255, 255, 255}), 20);

    TextStyle shadowed;
    shadowed.textColor = {255, 255, 255, 255};
    shadowed.shadow = true;
    shadowed.shadowColor = {0, 0, 255, 255};
    shadowed.shadowOffset = {0, -3};  // down on screen
    TextImage s = draw("Hi", shadowed);
    // The picture grows only in the direction of the offset: 3 rows for the y of -3, and no
    // columns for the x of 0.
    EXPECT_EQ(s.height, plain.height + 3);
    EXPECT_EQ(s.width, plain.width);
    // Below the lowest row of text there is shadow colour, and none above the first.
    int firstText = -1, lastText = -1, lastShadow = -1, firstShadow = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            Color4B c = at(s, x, y);
            // Rows are visited from the top, so the last match leaves the lowest row, while the
            // first row is stored once and then kept.
            if (c == Color4B(255, 255, 255, 255))
                lastText = y, firstText = firstText < 0 ? y : firstText;
            if (c == Color4B(0, 0, 255, 255))
                lastShadow = y, firstShadow = firstShadow < 0 ? y : firstShadow;
        }
    ASSERT_GE(lastShadow, 0);
    EXPECT_EQ(lastShadow - lastText, 3);
    EXPECT_GE(firstShadow - firstText, 3);  // the text hides the top of its own shadow
}

TEST(FontRasterizer, LaysOutBrokenBytesAsReplacementGlyphs) {
    auto f = font();
    ASSERT_TRUE(f);
    // An overlong "/" is two broken bytes, never a slash.
    TextLayout l = FontRasterizer::layout(*f, "a\xC0\xAF\xEB\xB2\x84", {});
    // Both bad bytes yield a replacement each, and decoding picks up again at the valid three-byte
    // character after them.
    ASSERT_EQ(l.lines.size(), 1u);
    std::u32string shown;
    for (const TextLayout::Glyph& g : l.lines[0].glyphs) shown += g.c;
    EXPECT_EQ(shown, U"a\uFFFD\uFFFD\uBC84");
}

TEST(FontCache, SharesFacesAndLogsAMissingFontOnce) {
    // Both returned references live until the comparison is done, so equal addresses mean one
    // shared object and not a reused allocation.
    EXPECT_EQ(FontCache::shared().font(testsupport::kSystemFont, 30).get(),
              FontCache::shared().font(testsupport::kSystemFont, 30).get());
    // Starts after the successful lookups, so the single line counted below comes from the failed
    // one.
    LogCapture capture;
    EXPECT_EQ(FontCache::shared().font("no/such/font.ttf", 30).get(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

// Filtering averages neighbouring pixels. Halfway between (200, 100, 50) and a transparent black
// pixel the colour would be (100, 50, 25), a dark rim; with the text colour stored even where
// alpha is 0, it stays (200, 100, 50).
TEST(FontRasterizer, EdgePixelsKeepTheTextColourSoFilteringLeavesNoDarkFringe) {
    TextStyle style;
    style.textColor = {200, 100, 50, 255};
    TextImage img = draw("Soft edges", style);
    int partial = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Color4B c = at(img, x, y);
            partial += c.a > 0 && c.a < 255;
            // Alpha is set to 0 on both sides so that just the colour is compared.
            ASSERT_EQ(Color4B(c.r, c.g, c.b, 0), Color4B(200, 100, 50, 0)) << x << "," << y;
        }
    EXPECT_GT(partial, 20);  // antialiased edges exist and carry the colour
}

TEST(FontRasterizer, GlyphByGlyphDrawingMatchesTheFacesOwnLine) {
    // With no extra spacing, placing glyphs one by one must give the picture SDL_ttf draws
    // for the whole line (same coverage, same place), Hangul included. (Pairs the face
    // kerns, like "AV", may sit a pixel apart: the line renderer shapes them its own way.)
    for (const char* text : {"Bus Ride home", "버스를 타요 jump!"}) {
        TextStyle style;
        TextImage ours = draw(text, style);
        TTF_Font* raw = TTF_OpenFont(testsupport::kSystemFont, 24);
        SDL_Surface* line = TTF_RenderUTF8_Blended(raw, text, SDL_Color{255, 255, 255, 255});
        // Converting fixes the byte order to R, G, B, A on any platform, so byte 3 read below is
        // the alpha.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
        ASSERT_NEAR(ours.width, rgba->w, 2) << text;
        // Fatal on purpose: the loop below runs over the reference's rows and would index outside
        // our picture if it were shorter.
        ASSERT_EQ(ours.height, rgba->h) << text;
        long diff = 0, ink = 0;
        // The widths may differ by up to 2, so only the columns both pictures have are compared.
        const int w = std::min(ours.width, rgba->w);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < w; ++x) {
                // Surface rows may be padded, so the row offset uses pitch and not w * 4.
                const int theirs =
                    static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
                diff += std::abs(int(at(ours, x, y).a) - theirs);
                ink += theirs;
            }
        // The difference is measured against the total ink, so blank background can't dilute it.
        // For 100000 of ink the sum must stay under 1000, less than four fully wrong pixels.
        EXPECT_LT(double(diff) / double(ink), 0.01) << text;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(line);
        TTF_CloseFont(raw);
    }
}
