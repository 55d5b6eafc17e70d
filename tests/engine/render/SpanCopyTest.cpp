// In software, textured quads are copied straight into the frame: span by span where they
// are turned, mirrored or sheared, row by row where they are upright rectangles. Each case
// of a table of angles, sizes and blend modes is drawn both ways over a patterned
// background and must match SDL's triangle fill within the screenshot tests' tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/SdlRenderer.h"

using namespace eng;

namespace {

constexpr int kWidth = 400, kHeight = 300;

std::unique_ptr<SdlRenderer> frame() {
    SdlRendererOptions o;
    o.offscreen = true;
    o.width = kWidth;
    o.height = kHeight;
    return SdlRenderer::create(o);
}

// Colours and alpha that change little from texel to texel: what SDL's smoothed scaled copy
// and a copy of the nearest texels both show alike.
std::vector<std::uint8_t> smooth(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w), p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t(255 - x * 128 / w), p[3] = std::uint8_t(90 + y * 160 / h);
        }
    return px;
}

// Every texel its own colour, so a texel off by one shows; alpha in steps from clear to full
// (or opaque throughout). Banded: the top third clear, the middle third opaque (whole empty
// and opaque tiles for the upright copy to skip and copy plainly).
std::vector<std::uint8_t> noise(int w, int h, bool opaque, bool banded = false) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            const unsigned k = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
            p[0] = std::uint8_t(k >> 3), p[1] = std::uint8_t(k >> 11), p[2] = std::uint8_t(k >> 19);
            p[3] = opaque ? 255 : std::uint8_t(((x / 3 + y / 5) % 6) * 51);
            if (banded && y < h / 3) p[3] = 0;
            if (banded && y >= h / 3 && y < 2 * h / 3) p[3] = 255;
        }
    return px;
}

struct Case {
    std::string name;
    int texW, texH;
    float width, height;  // on the screen
    float degrees;
    float cx, cy;
    BlendMode blend = BlendMode::Alpha;
    bool opaque = false;
    Color4B color{255, 255, 255, 255};
    bool mirrored = false;
    float shear = 0;              // of the left edge, in widths per height
    bool quarterTexture = false;  // texture coordinates a quarter turn round (atlas frame)
    // See noise() and smooth(); plain: no texture, the colour alone.
    enum class Look { Noise, Banded, Smooth, Plain } look = Look::Noise;

    bool upright() const { return degrees == 0 && !mirrored && shear == 0 && !quarterTexture; }
};

// The quad of a case: corners TL, TR, BR, BL turned clockwise about (cx, cy).
void quadOf(const Case& c, Vertex* v) {
    const float a = c.degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
    const float hw = c.width / 2, hh = c.height / 2;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (c.mirrored)
        for (auto& t : uv) t[0] = 1 - t[0];
    if (c.quarterTexture)
        for (auto& t : uv) {
            const float u = t[0];
            t[0] = t[1], t[1] = 1 - u;
        }
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] + c.shear * corners[i][1], y = corners[i][1];
        v[i] = {c.cx + cs * x - sn * y, c.cy + sn * x + cs * y, c.color, uv[i][0], uv[i][1]};
    }
}

// Copied straight into the frame, or the reference: SDL's triangle fill, and SDL's own
// rectangle copy for upright quads.
std::vector<Color4B> draw(SdlRenderer& r, Texture* background, Texture* picture, const Case& c,
                          bool copies) {
    r.setSpanCopies(copies);
    r.beginFrame({20, 40, 60, 255});
    Vertex back[4] = {{0, 0, {255, 255, 255, 255}, 0, 0},
                      {kWidth, 0, {255, 255, 255, 255}, 1, 0},
                      {kWidth, kHeight, {255, 255, 255, 255}, 1, 1},
                      {0, kHeight, {255, 255, 255, 255}, 0, 1}};
    r.drawQuads(background, back, 1);
    Vertex v[4];
    quadOf(c, v);
    r.drawQuads(picture, v, 1, c.blend);
    r.endFrame();
    const bool shown = c.color.a > 0;
    EXPECT_EQ(r.lastFrameStats().spans, copies && shown && !c.upright() ? 1 : 0);
    EXPECT_EQ(r.lastFrameStats().rectangles, 1 + (shown && c.upright()));
    std::vector<Color4B> out;
    out.reserve(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.push_back(r.readPixel(x, y));
    return out;
}

}  // namespace

TEST(SpanCopy, TurnedQuadsMatchTheTriangleFillAcrossAnglesSizesAndBlendModes) {
    auto r = frame();
    ASSERT_TRUE(r);
    // A half-transparent background of its own pattern, so blending reads varied pixels.
    const int bw = kWidth, bh = kHeight;
    std::vector<std::uint8_t> backPixels = noise(bw, bh, false);
    for (std::size_t i = 3; i < backPixels.size(); i += 4) backPixels[i] = 128;
    auto background = r->createTexture(bw, bh, backPixels.data());
    ASSERT_TRUE(background);

    const Color4B tint{200, 120, 255, 160};
    std::vector<Case> cases = {
        {"skeleton piece at 30 degrees", 40, 20, 40, 20, 30, 120, 100},
        {"skeleton piece scaled up at 200 degrees", 40, 20, 95, 47, 200, 200, 150},
        {"wiper at 57 degrees", 344, 36, 344, 36, 57, 200, 150},
        {"big picture at 1.5 degrees", 128, 128, 280, 280, 1.5f, 200, 150},
        {"big picture at -3 degrees, opaque", 128, 128, 280, 280, -3, 200, 150, BlendMode::Alpha,
         true},
        {"opaque at 45 degrees, copied without blending", 64, 64, 90, 90, 45, 150, 150,
         BlendMode::Alpha, true},
        {"opaque but faded at 45 degrees",
         64,
         64,
         90,
         90,
         45,
         150,
         150,
         BlendMode::Alpha,
         true,
         {255, 255, 255, 128}},
        {"additive at 120 degrees", 64, 32, 150, 70, 120, 200, 150, BlendMode::Additive},
        {"tinted and faded at 75 degrees", 50, 50, 120, 120, 75, 200, 150, BlendMode::Alpha, false,
         tint},
        {"tinted additive at 10 degrees", 50, 50, 120, 60, 10, 200, 150, BlendMode::Additive, false,
         tint},
        {"mirrored at 15 degrees",
         60,
         30,
         120,
         60,
         15,
         200,
         150,
         BlendMode::Alpha,
         false,
         {255, 255, 255, 255},
         true},
        {"sheared by a scaled parent",
         60,
         30,
         120,
         60,
         25,
         200,
         150,
         BlendMode::Alpha,
         false,
         {255, 255, 255, 255},
         false,
         0.4f},
        {"texture stored a quarter turn",
         30,
         60,
         120,
         60,
         8,
         200,
         150,
         BlendMode::Alpha,
         false,
         {255, 255, 255, 255},
         false,
         0,
         true},
        {"shrunk below its texture", 128, 128, 50, 50, 33, 200, 150},
        {"cut by the left and top edges", 128, 64, 300, 150, 20, 30, 20},
        {"cut by the right and bottom edges", 128, 64, 300, 150, 160, 390, 290,
         BlendMode::Additive},
        {"larger than the frame", 64, 64, 900, 900, 40, 200, 150},
        // clang-format off
        {"upright, unscaled, with empty and opaque tiles", 160, 128, 160, 128, 0, 150, 100,
         BlendMode::Alpha, false, {255, 255, 255, 255}, false, 0, false, Case::Look::Banded},
        {"upright, unscaled, faded, cut by the left edge", 160, 128, 160, 128, 0, 40, 100,
         BlendMode::Alpha, false, {255, 255, 255, 160}, false, 0, false, Case::Look::Banded},
        {"turned 25 degrees over empty and opaque tiles", 160, 128, 200, 160, 25, 200, 150,
         BlendMode::Alpha, false, {255, 255, 255, 255}, false, 0, false, Case::Look::Banded},
        {"added, turned 140 degrees over empty tiles", 160, 128, 200, 160, 140, 200, 150,
         BlendMode::Additive, false, {255, 255, 255, 255}, false, 0, false, Case::Look::Banded},
        {"upright, unscaled, additive", 64, 64, 64, 64, 0, 200, 150, BlendMode::Additive},
        {"upright, scaled up, additive", 50, 40, 130, 104, 0, 200, 150, BlendMode::Additive,
         false, {255, 255, 255, 255}, false, 0, false, Case::Look::Smooth},
        {"upright, shrunk, tinted", 128, 96, 64, 48, 0, 200, 150, BlendMode::Alpha, false, tint,
         false, 0, false, Case::Look::Smooth},
        {"upright, scaled, cut by the bottom edge", 64, 64, 150, 150, 0, 200, 270,
         BlendMode::Alpha, false, {255, 255, 255, 255}, false, 0, false, Case::Look::Smooth},
        {"plain colour, upright, half transparent", 1, 1, 120.4f, 80.7f, 0, 200, 150,
         BlendMode::Alpha, false, {200, 60, 30, 128}, false, 0, false, Case::Look::Plain},
        {"plain colour, upright, opaque", 1, 1, 120, 80, 0, 200, 150, BlendMode::Alpha, false,
         {30, 200, 60, 255}, false, 0, false, Case::Look::Plain},
        {"plain colour turned 20 degrees", 1, 1, 120, 80, 20, 200, 150, BlendMode::Alpha, false,
         {200, 60, 30, 160}, false, 0, false, Case::Look::Plain},
        {"plain colour added, turned 70 degrees", 1, 1, 120, 80, 70, 200, 150,
         BlendMode::Additive, false, {90, 60, 30, 200}, false, 0, false, Case::Look::Plain},
        // clang-format on
        {"mirrored, all but upright, at a fraction of a pixel",
         64,
         32,
         64.5f,
         32.25f,
         0.01f,
         100.3f,
         80.6f,
         BlendMode::Alpha,
         false,
         {255, 255, 255, 255},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture =
            c.look == Case::Look::Plain
                ? RefPtr<Texture>()
                : r->createTexture(
                      c.texW, c.texH,
                      (c.look == Case::Look::Smooth
                           ? smooth(c.texW, c.texH)
                           : noise(c.texW, c.texH, c.opaque, c.look == Case::Look::Banded))
                          .data());
        ASSERT_TRUE(picture || c.look == Case::Look::Plain);
        const std::vector<Color4B> fill = draw(*r, background, picture, c, false);
        const std::vector<Color4B> spans = draw(*r, background, picture, c, true);
        const std::vector<Color4B> plain = [&] {
            Case none = c;
            none.color.a = 0;  // culled: the background alone
            return draw(*r, background, picture, none, false);
        }();
        int covered = 0, differing = 0;
        long total = 0;
        for (std::size_t i = 0; i < fill.size(); ++i) {
            covered += !(fill[i] == plain[i]);
            const int d = std::abs(fill[i].r - spans[i].r) + std::abs(fill[i].g - spans[i].g) +
                          std::abs(fill[i].b - spans[i].b);
            differing += d > 24;
            total += d;
        }
        EXPECT_GT(covered, int(std::min(c.width * c.height / 4, 4000.0f)));
        EXPECT_LE(differing, covered / 40);
        EXPECT_LT(double(total) / double(fill.size()), 3.0);
    }
}
