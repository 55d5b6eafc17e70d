// Big textured triangles in software: SDL's fill multiplies a texel coordinate by the
// triangle's doubled area in a 32-bit int, and a picture stretched over a wide window and
// turned a little (the snow sheet on a 1480x614 road) wrapped it, reading other memory
// sheared by the row pitch. The renderer cuts such triangles before SDL sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/SdlRenderer.h"
#include "engine/render/TriangleSplit.h"

using namespace eng;

namespace {

// The texel a point maps to through the affine map of the triangle a, b, c.
void texelAt(const Vertex& a, const Vertex& b, const Vertex& c, float x, float y, float& u,
             float& v) {
    const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const float s = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
    const float t = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
    u = a.u + s * (b.u - a.u) + t * (c.u - a.u);
    v = a.v + s * (b.v - a.v) + t * (c.v - a.v);
}

float doubledArea(const Vertex& a, const Vertex& b, const Vertex& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

constexpr int kTexW = 1028, kTexH = 624;
// The weather sheet's quad as the road frame hands it over at 1480x614: 1024x620 texels from
// (2, 2), stretched to the window's width and turned by a few hundredths of a degree.
const Vertex kSheet[4] = {{-0.933f, -33.646f, {255, 255, 255, 255}, 2.f / kTexW, 2.f / kTexH},
                          {1479.07f, -34.357f, {255, 255, 255, 255}, 1026.f / kTexW, 2.f / kTexH},
                          {1479.69f, 585.643f, {255, 255, 255, 255}, 1026.f / kTexW, 622.f / kTexH},
                          {-0.311f, 586.354f, {255, 255, 255, 255}, 2.f / kTexW, 622.f / kTexH}};

TEST(BigTriangles, ATriangleTooBigForTheSoftwareFillIsCutIntoPiecesThatFitAndMapTheSameTexels) {
    const Vertex &a = kSheet[0], &b = kSheet[1], &c = kSheet[2];
    ASSERT_TRUE(overflowsTriangleFill(a, b, c, kTexW, kTexH));
    // A picture of a few hundred pixels fits as it is.
    Vertex small[3] = {a, b, c};
    for (Vertex& p : small) p.x /= 4, p.y /= 4;
    EXPECT_FALSE(overflowsTriangleFill(small[0], small[1], small[2], kTexW, kTexH));

    std::vector<Vertex> pieces;
    appendSplitTriangle(a, b, c, kTexW, kTexH, pieces);
    ASSERT_GT(pieces.size(), 3u);
    ASSERT_EQ(pieces.size() % 3, 0u);
    float covered = 0;
    for (std::size_t i = 0; i < pieces.size(); i += 3) {
        EXPECT_FALSE(overflowsTriangleFill(pieces[i], pieces[i + 1], pieces[i + 2], kTexW, kTexH));
        covered += doubledArea(pieces[i], pieces[i + 1], pieces[i + 2]);
        for (int k = 0; k < 3; ++k) {
            const Vertex& p = pieces[i + k];
            float u = 0, v = 0;
            texelAt(a, b, c, p.x, p.y, u, v);
            EXPECT_NEAR(p.u * kTexW, u * kTexW, 0.01);
            EXPECT_NEAR(p.v * kTexH, v * kTexH, 0.01);
        }
    }
    EXPECT_NEAR(covered, doubledArea(a, b, c), doubledArea(a, b, c) * 1e-5);
}

// The rain sheet at 2560x1440: upright, but a hundred-thousandth of a pixel off in one
// corner, so SDL fills it as triangles rather than copying it.
const Vertex kUprightSheet[4] = {
    {80, -6.4f, {255, 255, 255, 255}, 2.f / kTexW, 2.f / kTexH},
    {2480, -6.4f, {255, 255, 255, 255}, 1026.f / kTexW, 2.f / kTexH},
    {2480, 1447.6f, {255, 255, 255, 255}, 1026.f / kTexW, 622.f / kTexH},
    {80.0001f, 1447.6f, {255, 255, 255, 255}, 2.f / kTexW, 622.f / kTexH}};

TEST(BigTriangles, ABigSheetStretchedOverTheWindowShowsOnlyItsOwnTexels) {
    const struct {
        const char* name;
        int width, height;
        const Vertex* quad;
        Rect inside;  // output pixels the sheet covers, a little in from its edges
    } cases[] = {
        {"turned, 1480x614", 1480, 614, kSheet, {2, 2, 1476, 582}},
        {"upright but for a corner, 2560x1440", 2560, 1440, kUprightSheet, {82, 2, 2396, 1436}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SdlRendererOptions o;
        o.offscreen = true;
        o.width = c.width;
        o.height = c.height;
        auto r = SdlRenderer::create(o);
        ASSERT_NE(r, nullptr);
        // Green where the quad maps, a magenta frame round it: anything else is read from
        // outside the picture.
        std::vector<std::uint8_t> pixels(std::size_t(kTexW) * kTexH * 4);
        for (int y = 0; y < kTexH; ++y)
            for (int x = 0; x < kTexW; ++x) {
                const bool inside = x >= 2 && x < 1026 && y >= 2 && y < 622;
                std::uint8_t* p = &pixels[(std::size_t(y) * kTexW + x) * 4];
                p[0] = inside ? 0 : 255;
                p[1] = inside ? 200 : 0;
                p[2] = inside ? 0 : 255;
                p[3] = 255;
            }
        auto sheet = r->createTexture(kTexW, kTexH, pixels.data());
        ASSERT_NE(sheet, nullptr);
        for (bool triangles : {false, true}) {
            SCOPED_TRACE(triangles ? "triangles only" : "every path");
            r->setUprightRectangles(!triangles);
            r->setSpanCopies(!triangles);
            r->beginFrame({0, 0, 0, 255});
            r->drawQuads(sheet.get(), c.quad, 1);
            r->endFrame();
            if (triangles) {
                EXPECT_EQ(r->lastFrameStats().split, 1);
            }
            int wrong = 0;
            for (int y = int(c.inside.minY()); y < int(c.inside.maxY()); y += 3)
                for (int x = int(c.inside.minX()); x < int(c.inside.maxX()); x += 3) {
                    const Color4B p = r->readPixel(x, y);
                    wrong += std::abs(p.r) + std::abs(p.g - 200) + std::abs(p.b) > 6;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
