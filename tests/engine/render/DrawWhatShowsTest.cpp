// The software backend draws only what shows: quads off the frame or fully transparent are
// dropped, upright quads (within rounding) are copied as rectangles, opaque ones without
// blending, and none of it changes the picture beyond rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/render/QuadShape.h"
#include "engine/render/SdlRenderer.h"

using namespace eng;

namespace {

// Renders offscreen, so no window is needed. The tests check the result before using it, since
// creation can fail.
std::unique_ptr<SdlRenderer> shownFrame(int w, int h) {
    SdlRendererOptions o;
    o.offscreen = true;
    o.width = w;
    o.height = h;
    return SdlRenderer::create(o);
}

// Corners TL, TR, BR, BL with texture corners (u0, v0)-(u1, v1).
void uprightQuad(Vertex* v, float x0, float y0, float x1, float y1, Color4B c = {}, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1) {
    // The corners go clockwise on a screen whose y runs down. The default colour is opaque white,
    // which leaves a texture's own colours as they are.
    v[0] = {x0, y0, c, u0, v0};
    v[1] = {x1, y0, c, u1, v0};
    v[2] = {x1, y1, c, u1, v1};
    v[3] = {x0, y1, c, u0, v1};
}

// A mostly transparent sheet of short streaks, like a rain overlay, with an opaque band
// (whose edges fall inside tiles) as on a seat row.
std::vector<std::uint8_t> streaks(int w, int h) {
    // Zero bytes make every texel transparent black, so what is not painted below stays empty.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 0);
    for (int y = 40; y < 90 && y < h; ++y)
        for (int x = 20; x < 170 && x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = 90, p[1] = 60, p[2] = 30, p[3] = 255;
        }
    // The multipliers scatter the streaks the same way on every run. Each is 8 texels tall and
    // shifts right by one halfway down (k / 4); the moduli leave room for both, so w must be above
    // 2 and h above 8. Streaks overwrite the band where they cross it.
    for (int s = 0; s < 40; ++s) {
        const int x = (s * 37) % (w - 2), y = (s * 53) % (h - 8);
        for (int k = 0; k < 8; ++k) {
            std::uint8_t* p = &px[(std::size_t(y + k) * w + x + k / 4) * 4];
            p[0] = 210, p[1] = 230, p[2] = 255, p[3] = 190;
        }
    }
    return px;
}

}  // namespace

TEST(QuadShape, UprightQuadsWithinTheSlackBecomeWholePixelRectangles) {
    struct Case {
        const char* name;
        Vertex q[4];
        int texW, texH;
        bool upright;
        UprightRect want;
    };
    const Color4B white{}, red{255, 0, 0, 255};
    // Fills in only the corners; add() supplies the rest, so a case can have its corners altered
    // in between, as the skewed and shaded ones do.
    auto make = [](float x0, float y0, float x1, float y1, Color4B c, float u0, float v0, float u1,
                   float v1) {
        Case k{};
        uprightQuad(k.q, x0, y0, x1, y1, c, u0, v0, u1, v1);
        return k;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, Case k, int tw, int th, bool upright, UprightRect want) {
        k.name = name, k.texW = tw, k.texH = th, k.upright = upright, k.want = want;
        cases.push_back(k);
    };
    add("exact", make(10, 20, 74, 52, white, 0, 0, 1, 1), 64, 32, true,
        {10, 20, 74, 52, 0, 0, 64, 32});
    // The full-screen rain sheet's corners as the transforms leave them.
    add("a hundred-thousandth off", make(-6.1e-05f, 0, 1023.99994f, 620, white, 0, 0, 1, 1), 1024,
        620, true, {0, 0, 1024, 620, 0, 0, 1024, 620});
    // A pixel is covered when its centre lies inside. From x = 10.25 the centre 10.5 is in, so the
    // left edge is 10; from y = 20.75 the centre 20.5 is out, so the top is 21. The far edges
    // 20.25 and 30.75 give 20 and 31 in the same way.
    add("half-pixel position rounds to the covered centres",
        make(10.25f, 20.75f, 20.25f, 30.75f, white, 0, 0, 1, 1), 10, 10, true,
        {10, 21, 20, 31, 0, 0, 10, 10});
    // Texture corners become texels: 0.25 x 64 = 16 and 0.5 x 64 = 32 across, 0.5 x 32 = 16 and
    // 0.75 x 32 = 24 down.
    add("atlas region", make(0, 0, 16, 8, white, 0.25f, 0.5f, 0.5f, 0.75f), 64, 32, true,
        {0, 0, 16, 8, 16, 16, 32, 24});
    // A texture size of 0 by 0 stands for no texture; the texel edges are then not compared.
    add("plain colour", make(1, 2, 3, 4, red, 0, 0, 1, 1), 0, 0, true, {1, 2, 3, 4});
    // Here u falls from left to right, and such a quad must be refused.
    add("mirrored", make(0, 0, 16, 16, white, 1, 0, 0, 1), 16, 16, false, {});
    // The left edge is at 0.5 / 16 x 16 = half a texel, so no whole-texel source rectangle fits
    // it.
    add("between texels", make(0, 0, 16, 16, white, 0.5f / 16, 0, 1, 1), 16, 16, false, {});
    Case skewed = make(0, 0, 100, 50, white, 0, 0, 1, 1);
    // One corner 0.05 pixel off is already too much, while the 0.00006 of the rain sheet above is
    // taken as rounding.
    skewed.q[1].y += 0.05f;  // a sprite turned by three hundredths of a degree
    add("turned a little", skewed, 100, 50, false, {});
    Case shaded = make(0, 0, 10, 10, white, 0, 0, 1, 1);
    // One corner differs from the rest, so no single colour can stand for the whole quad.
    shaded.q[2].color = red;
    add("corners of two colours", shaded, 10, 10, false, {});
    // Texture a quarter turn against the screen: u runs down, v across.
    Case turned = make(0, 0, 10, 10, white, 0, 0, 1, 1);
    turned.q[0].u = 0, turned.q[0].v = 1, turned.q[1].u = 0, turned.q[1].v = 0;
    turned.q[2].u = 1, turned.q[2].v = 0, turned.q[3].u = 1, turned.q[3].v = 1;
    add("texture turned", turned, 10, 10, false, {});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UprightRect got;
        ASSERT_EQ(uprightRect(c.q, c.texW, c.texH, got), c.upright);
        // For a refused quad only the refusal is checked, not what was left in got.
        if (!c.upright) continue;
        EXPECT_EQ(got.x0, c.want.x0);
        EXPECT_EQ(got.y0, c.want.y0);
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
        if (c.texW == 0) continue;
        EXPECT_EQ(got.u0, c.want.u0);
        EXPECT_EQ(got.v0, c.want.v0);
        EXPECT_EQ(got.u1, c.want.u1);
        EXPECT_EQ(got.v1, c.want.v1);
    }
}

TEST(DrawWhatShows, QuadsOffTheFrameOrFullyTransparentAreNotDrawn) {
    auto r = shownFrame(64, 32);
    ASSERT_TRUE(r);
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        std::uint8_t alpha;
        bool drawn;
    };
    // The frame is 64 by 32 and the far edges are exclusive: a quad starting at x = 64, or ending
    // at y = 0, only touches the frame and covers no pixel. Alpha 1 is still drawn; only 0 is
    // dropped.
    const Case cases[] = {
        {"inside", 8, 8, 24, 24, 255, true},
        {"across the left edge", -8, 8, 4, 24, 255, true},
        {"wholly left", -20, 8, -1, 24, 255, false},
        {"touching the right edge from outside", 64, 0, 80, 10, 255, false},
        {"wholly above", 0, -30, 64, 0, 255, false},
        {"wholly below", 0, 32, 64, 60, 255, false},
        {"fully transparent", 8, 8, 24, 24, 0, false},
        {"nearly transparent", 8, 8, 24, 24, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->beginFrame({0, 0, 0, 255});
        Vertex v[4];
        uprightQuad(v, c.x0, c.y0, c.x1, c.y1, {255, 255, 255, c.alpha});
        r->drawQuads(nullptr, v, 1);
        r->endFrame();
        // The quads figure counts what was handed in, dropped or not, while culled and rectangles
        // tell what became of it.
        EXPECT_EQ(r->lastFrameStats().quads, 1);
        EXPECT_EQ(r->lastFrameStats().culled, c.drawn ? 0 : 1);
        EXPECT_EQ(r->lastFrameStats().rectangles, c.drawn ? 1 : 0);
    }
    // What is dropped is between what is drawn: the run keeps its order around it.
    r->beginFrame({0, 0, 0, 255});
    // Three quads of four corners each: red over the whole frame, green wholly off to the left,
    // blue over the right half. Dropping the green one must neither shift the corners of the blue
    // one nor stop it from landing on top of the red.
    Vertex v[12];
    uprightQuad(v, 0, 0, 64, 32, {255, 0, 0, 255});
    uprightQuad(v + 4, -50, 0, -10, 32, {0, 255, 0, 255});
    uprightQuad(v + 8, 32, 0, 64, 32, {0, 0, 255, 255});
    r->drawQuads(nullptr, v, 3);
    r->endFrame();
    EXPECT_EQ(r->lastFrameStats().culled, 1);
    EXPECT_EQ(r->readPixel(10, 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(r->readPixel(40, 10), Color4B(0, 0, 255, 255));
}

TEST(DrawWhatShows, OpaquePicturesAtFullStrengthAreCopiedWithoutBlending) {
    auto r = shownFrame(16, 8);
    ASSERT_TRUE(r);
    std::vector<std::uint8_t> solid(8 * 8 * 4, 255), holed = solid;
    // Byte 1 of a texel is its green; clearing it leaves 255, 0, 255 at full alpha.
    for (int i = 0; i < 8 * 8; ++i) solid[std::size_t(i) * 4 + 1] = 0;  // magenta
    holed = solid;
    // Byte 3 is the alpha of the first texel. That one texel is enough to make the whole texture
    // need blending.
    holed[3] = 0;  // one transparent texel, top left
    auto opaque = r->createTexture(8, 8, solid.data());
    auto withHole = r->createTexture(8, 8, holed.data());
    struct Case {
        const char* name;
        Texture* texture;
        Color4B colour;
        int unblended;
        Color4B topLeft;  // over a grey background
    };
    // At alpha 128 about half of each side counts: red is 255 x 0.5 + 128 x 0.5, near 191, and
    // green is 0 + 64. Under the transparent texel the grey 128 shows unchanged.
    const Case cases[] = {
        {"opaque picture", opaque.get(), {}, 1, {255, 0, 255, 255}},
        {"opaque picture faded", opaque.get(), {255, 255, 255, 128}, 0, {191, 64, 191, 255}},
        {"picture with a transparent texel", withHole.get(), {}, 0, {128, 128, 128, 255}},
        {"opaque plain colour", nullptr, {0, 255, 0, 255}, 1, {0, 255, 0, 255}},
        {"half-transparent plain colour", nullptr, {0, 255, 0, 128}, 0, {64, 191, 64, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->beginFrame({128, 128, 128, 255});
        Vertex v[4];
        // An 8 by 8 quad for an 8 by 8 texture gives one texel per pixel, so pixel (0, 0) shows
        // exactly the texel that may be transparent.
        uprightQuad(v, 0, 0, 8, 8, c.colour);
        r->drawQuads(c.texture, v, 1);
        r->endFrame();
        EXPECT_EQ(r->lastFrameStats().rectangles, 1);
        EXPECT_EQ(r->lastFrameStats().unblended, c.unblended);
        const Color4B got = r->readPixel(0, 0);
        // Blending may round either way, hence the tolerance of 2 in each channel.
        EXPECT_NEAR(got.r, c.topLeft.r, 2);
        EXPECT_NEAR(got.g, c.topLeft.g, 2);
        EXPECT_NEAR(got.b, c.topLeft.b, 2);
        EXPECT_EQ(r->readPixel(12, 4), Color4B(128, 128, 128, 255));  // outside the quad
    }
}

// The rectangle copy of a nearly upright sheet against SDL's triangle fill of the same.
TEST(DrawWhatShows, NearlyUprightSheetIsCopiedAsARectangleWithTheSamePicture) {
    const int w = 256, h = 128;
    auto r = shownFrame(w, h);
    ASSERT_TRUE(r);
    const auto px = streaks(w, h);
    auto sheet = r->createTexture(w, h, px.data());
    Vertex v[4];
    // The corners are off whole pixels by less than a ten-thousandth, as transforms leave them, so
    // the quad still has to pass as upright.
    uprightQuad(v, -6.1e-05f, 2e-5f, float(w) - 6e-5f, float(h) + 3e-5f);
    std::vector<Color4B> frames[2];
    // The flag is also the index: frames[1] holds the rectangle copy and frames[0] the triangle
    // fill of the same corners.
    for (bool rectangles : {true, false}) {
        SCOPED_TRACE(rectangles ? "rectangle copy" : "triangle fill");
        r->setUprightRectangles(rectangles);
        r->beginFrame({20, 40, 60, 255});
        r->drawQuads(sheet, v, 1);
        r->endFrame();
        EXPECT_EQ(r->lastFrameStats().rectangles, rectangles ? 1 : 0);
        // The sheet's empty tiles are left out of the copy.
        if (rectangles) {
            // A third of the frame is 256 x 128 / 3 = 10922 pixels. The bound is loose because a
            // tile that holds even part of a streak or of the band has to be copied.
            EXPECT_GT(r->lastFrameStats().skipped, w * h / 3);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) frames[rectangles].push_back(r->readPixel(x, y));
    }
    int differing = 0, streakPixels = 0, bandPixels = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        const Color4B a = frames[0][i], b = frames[1][i];
        // Blue tells the streaks apart: at alpha 190 over a background blue of 60 they come to
        // about 190 + 15 = 205, while the band has 30.
        streakPixels += a.b > 200;
        bandPixels += a == Color4B(90, 60, 30, 255);
        // The differences of the three channels are added up, and a sum of up to 6, about 2 a
        // channel, passes as rounding.
        const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        differing += d > 6;
    }
    EXPECT_GT(streakPixels, 200);  // the picture is really there
    // The band is 150 by 50, or 7500 pixels; the bound of 6300 leaves room for the streaks that
    // cross it. Without these two counts, two empty frames would also compare equal.
    EXPECT_GT(bandPixels, 140 * 45);
    EXPECT_EQ(differing, 0);
}

// A picture still on its way is waited for only by a frame that shows some of it: not at
// opacity 0 (a sprite about to fade in), not off the frame, in either backend.
TEST(DrawWhatShows, OnlyQuadsThatShowWaitForTheirPicture) {
    struct Case {
        const char* name;
        float x, y;
        std::uint8_t alpha;
        bool waits;
    };
    const Case cases[] = {
        {"at opacity 0", 10, 10, 0, false},
        {"off the frame", 400, 10, 255, false},
        {"partly on the frame", 95, 40, 255, true},
        {"faint but shown", 10, 10, 1, true},
    };
    std::unique_ptr<SdlRenderer> sdl = shownFrame(100, 50);
    ASSERT_TRUE(sdl);
    NullRenderer null({100, 50});
    for (Renderer* r : {static_cast<Renderer*>(sdl.get()), static_cast<Renderer*>(&null)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto picture = r->createTexture(20, 20, nullptr);
            ASSERT_TRUE(picture);
            int waited = 0;
            picture->setPendingPixels([&] { ++waited; });
            Vertex v[4];
            uprightQuad(v, c.x, c.y, c.x + 20, c.y + 20, {255, 255, 255, c.alpha});
            r->beginFrame({0, 0, 0, 255});
            r->drawQuads(picture, v, 1);
            r->endFrame();
            EXPECT_EQ(waited, c.waits ? 1 : 0);
            EXPECT_EQ(picture->hasPendingPixels(), !c.waits);
        }
    }
}
