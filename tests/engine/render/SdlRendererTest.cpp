// The SDL2 backend drawn offscreen: pixels, blending, batching and screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <cstdio>

#include <filesystem>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "tests/support/ScratchDir.h"

using namespace eng;

namespace {

// The returned pointer is the only owner of the renderer, so it must outlive the frames and pixel
// reads of the test. Quads and readPixel use the same pixel coordinates, from 0 up to w and h.
std::unique_ptr<SdlRenderer> offscreen(int w = 64, int h = 64) {
    SdlRendererOptions o;
    o.offscreen = true;
    o.width = w;
    o.height = h;
    return SdlRenderer::create(o);
}

// An axis-aligned quad in output pixels, corners TL, TR, BR, BL.
void quad(Vertex* v, float x0, float y0, float x1, float y1, Color4B c) {
    // Writes exactly four vertices, so v needs room for them, and a second quad in the same array
    // starts at v + 4. The texture coordinates span the whole texture, whatever its size.
    v[0] = {x0, y0, c, 0, 0};
    v[1] = {x1, y0, c, 1, 0};
    v[2] = {x1, y1, c, 1, 1};
    v[3] = {x0, y1, c, 0, 1};
}

// The tolerance is per channel. Opaque colours can be held to 0, while blending with an alpha such
// as 128 rounds and needs a few steps of slack.
void expectNear(Color4B got, Color4B want, int tolerance = 2) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// The same frame on any renderer: runs by texture and blend, some quads written in place.
void drawMixedFrame(Renderer& r, Texture* a, Texture* b) {
    // Five quads in three runs: two with a, two with b, and one with b whose blend alone starts a
    // new run.
    r.beginFrame({0, 0, 0, 255});
    // beginQuads hands out room for the asked number of quads; the vertices must be filled in
    // before commitQuads.
    quad(r.beginQuads(a, 1), 0, 0, 64, 64, {255, 0, 0, 255});
    r.commitQuads();
    Vertex v[4];
    quad(v, 0, 0, 32, 64, {0, 255, 0, 255});
    r.drawQuads(a, v, 1);  // same run as the quad before
    Vertex* two = r.beginQuads(b, 2);
    quad(two, 40, 0, 64, 16, {0, 0, 255, 255});
    quad(two + 4, 40, 16, 64, 32, {255, 255, 0, 255});
    r.commitQuads();
    // Lies over the green left half, so adding blue to (0, 255, 0) gives (0, 255, 255). With alpha
    // blending it would be plain blue.
    quad(r.beginQuads(b, 1, BlendMode::Additive), 0, 48, 16, 64, {0, 0, 255, 255});
    r.commitQuads();
    r.endFrame();
}

}  // namespace

TEST(SdlRenderer, OffscreenFrameShowsClearColourAndColouredQuad) {
    auto r = offscreen();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outputSize(), Size(64, 64));
    r->beginFrame({10, 20, 30, 255});
    Vertex v[4];
    quad(v, 16, 16, 48, 32, {200, 100, 50, 255});
    r->drawQuads(nullptr, v, 1);
    r->endFrame();
    expectNear(r->readPixel(2, 2), {10, 20, 30, 255}, 0);
    expectNear(r->readPixel(30, 20), {200, 100, 50, 255}, 0);
    // Column 30 is within the quad, but row 40 is below its bottom edge at 32, so the clear colour
    // must still be there.
    expectNear(r->readPixel(30, 40), {10, 20, 30, 255}, 0);
    // Plain colour blends with its alpha too.
    r->beginFrame({0, 0, 0, 255});
    // Over black, 200 * 128 / 255 is about 100 and 100 * 128 / 255 about 50; the frame itself
    // stays opaque.
    quad(v, 0, 0, 64, 64, {200, 100, 0, 128});
    r->drawQuads(nullptr, v, 1);
    r->endFrame();
    expectNear(r->readPixel(30, 30), {100, 50, 0, 255}, 2);
    // A position outside the 64 by 64 output must yield transparent black, which no pixel of an
    // opaque frame can be mistaken for.
    EXPECT_EQ(r->readPixel(-1, 70), Color4B(0, 0, 0, 0));
}

TEST(SdlRenderer, TexturedQuadIsModulatedByVertexColourWithStraightAlpha) {
    auto r = offscreen();
    const std::uint8_t white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255};
    // Straight alpha: red stays at 255 beside an alpha of 128. Over blue that gives 255 * 128 /
    // 255 = 128 red and 127 blue; taken as premultiplied, red would come out at 255.
    const std::uint8_t halfRed[4 * 4] = {255, 0, 0, 128, 255, 0, 0, 128,
                                         255, 0, 0, 128, 255, 0, 0, 128};
    auto tWhite = r->createTexture(2, 2, white);
    auto tHalf = r->createTexture(2, 2, halfRed);
    ASSERT_TRUE(tWhite && tHalf);
    r->beginFrame({0, 0, 255, 255});
    Vertex v[4];
    quad(v, 0, 0, 32, 32, {0, 255, 0, 255});  // white texture tinted green
    r->drawQuads(tWhite, v, 1);
    quad(v, 32, 0, 64, 32, {255, 255, 255, 255});  // half-transparent red over blue
    r->drawQuads(tHalf, v, 1);
    // The vertex alpha multiplies the texture's alpha of 255. White at 128 / 255 adds 128 to each
    // channel and leaves 127 of the blue, so blue returns to 255.
    quad(v, 0, 32, 32, 64, {255, 255, 255, 128});  // white at half node opacity over blue
    r->drawQuads(tWhite, v, 1);
    r->endFrame();
    expectNear(r->readPixel(16, 16), {0, 255, 0, 255});
    expectNear(r->readPixel(48, 16), {128, 0, 127, 255}, 3);
    expectNear(r->readPixel(16, 48), {128, 128, 255, 255}, 3);
}

TEST(SdlRenderer, AdditiveBlendAddsColour) {
    auto r = offscreen();
    const std::uint8_t px[4] = {255, 255, 255, 255};
    auto t = r->createTexture(1, 1, px);
    r->beginFrame({100, 0, 0, 255});
    Vertex v[4];
    quad(v, 0, 0, 64, 64, {100, 50, 0, 255});
    r->drawQuads(t, v, 1, BlendMode::Additive);
    // Covers only the lower half, so row 10 shows one addition and row 50 shows two.
    quad(v, 0, 32, 64, 64, {50, 0, 100, 255});
    r->drawQuads(nullptr, v, 1, BlendMode::Additive);
    r->endFrame();
    expectNear(r->readPixel(10, 10), {200, 50, 0, 255});
    // 100 + 100 + 50 red, 50 green and 100 blue: all sums stay below 255, so clamping cannot hide
    // a wrong one.
    expectNear(r->readPixel(10, 50), {250, 50, 100, 255});
}

TEST(SdlRenderer, ConsecutiveQuadsOfOneTextureAndBlendShareADrawCall) {
    auto r = offscreen();
    const std::uint8_t px[4] = {255, 255, 255, 255};
    auto a = r->createTexture(1, 1, px);
    auto b = r->createTexture(1, 1, px);
    Vertex v[8];
    quad(v, 0, 0, 8, 8, {});
    quad(v + 4, 8, 0, 16, 8, {});
    r->beginFrame({});
    r->drawQuads(a, v, 2);
    r->drawQuads(a, v, 1);                       // same run
    r->drawQuads(b, v, 1);                       // new texture
    r->drawQuads(b, v, 1, BlendMode::Additive);  // new blend
    r->drawQuads(a, v, 2);                       // back to a
    r->endFrame();
    // The runs hold 3, 1, 1 and 2 quads. The last two do not join the first run although the
    // texture is the same, since that would move them beneath the quads drawn in between.
    EXPECT_EQ(r->lastFrameStats().drawCalls, 4);
    EXPECT_EQ(r->lastFrameStats().quads, 7);
    // Later quads of the merged run still land on top in order.
    r->beginFrame({});
    quad(v, 0, 0, 64, 64, {255, 0, 0, 255});
    quad(v + 4, 0, 0, 64, 64, {0, 255, 0, 255});
    r->drawQuads(a, v, 1);
    r->drawQuads(a, v + 4, 1);
    r->endFrame();
    EXPECT_EQ(r->lastFrameStats().drawCalls, 1);
    expectNear(r->readPixel(5, 5), {0, 255, 0, 255}, 0);
}

TEST(SdlRenderer, DrawingOnlyCapturedFramesKeepsTheLastCapturedPictureAndCountsTheRest) {
    auto r = offscreen();
    r->setDrawsOnlyCapturedFrames(true);
    Vertex v[4];
    // The quad covers the left half only, so column 10 tells whether the quad was drawn and column
    // 50 whether the clear was.
    auto frame = [&](Color4B clear, Color4B colour) {
        r->beginFrame(clear);
        quad(v, 0, 0, 32, 64, colour);
        r->drawQuads(nullptr, v, 1);
        r->endFrame();
    };
    // Has to be asked for before beginFrame, and is used up by that one frame.
    r->captureNextFrame();
    frame({0, 0, 255, 255}, {255, 0, 0, 255});
    expectNear(r->readPixel(10, 10), {255, 0, 0, 255}, 0);
    expectNear(r->readPixel(50, 10), {0, 0, 255, 255}, 0);
    // Not asked for: batched and counted, but the surface still holds the frame before.
    frame({0, 0, 0, 255}, {0, 255, 0, 255});
    EXPECT_EQ(r->lastFrameStats().quads, 1);
    EXPECT_EQ(r->lastFrameStats().drawCalls, 1);
    expectNear(r->readPixel(10, 10), {255, 0, 0, 255}, 0);
    expectNear(r->readPixel(50, 10), {0, 0, 255, 255}, 0);
    // One capture is one frame; capturing every frame draws them all.
    r->captureNextFrame();
    frame({0, 0, 0, 255}, {0, 255, 0, 255});
    expectNear(r->readPixel(10, 10), {0, 255, 0, 255}, 0);
    frame({0, 0, 0, 255}, {255, 255, 0, 255});
    expectNear(r->readPixel(10, 10), {0, 255, 0, 255}, 0);
    r->setCapturesEveryFrame(true);
    // The same frame as the one just skipped, so only the setting can account for the new picture.
    frame({0, 0, 0, 255}, {255, 255, 0, 255});
    expectNear(r->readPixel(10, 10), {255, 255, 0, 255}, 0);
}

TEST(SdlRenderer, TexturesOutlivingTheRendererAreSafeToRelease) {
    // Declared outside the block so that this reference outlasts the renderer, which is destroyed
    // at the closing brace.
    RefPtr<Texture> kept;
    {
        auto r = offscreen();
        const std::uint8_t px[4] = {1, 2, 3, 4};
        kept = r->createTexture(1, 1, px);
        ASSERT_TRUE(kept);
    }
    EXPECT_EQ(kept->width(), 1);
    kept = nullptr;  // must not touch the destroyed SDL renderer
}

TEST(SdlRenderer, ScreenshotIsAPngOfTheFrame) {
    // Width and height differ, so swapping them in the file would show.
    auto r = offscreen(32, 16);
    r->beginFrame({255, 128, 0, 255});
    r->endFrame();
    const testsupport::ScratchDir dir("sdl-renderer");
    const auto path = dir.path() / "shot.png";
    ASSERT_TRUE(r->saveScreenshot(path.string()));
    SDL_Surface* s = IMG_Load(path.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 32);
    EXPECT_EQ(s->h, 16);
    // A loaded PNG may come in another pixel layout; RGBA32 puts the bytes in R, G, B, A order on
    // any machine. The conversion returns a new surface, so both must be freed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // Pixel (7, 5): five rows down by pitch, which may be more than width * 4, then seven pixels
    // of four bytes.
    auto* p = static_cast<std::uint8_t*>(rgba->pixels) + 5 * rgba->pitch + 7 * 4;
    EXPECT_EQ(Color4B(p[0], p[1], p[2], p[3]), Color4B(255, 128, 0, 255));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST(SdlRenderer, QuadsWrittenInPlaceAreBatchedAndDrawnLikeDrawQuadsAsByDefault) {
    NullRenderer null({64, 64});
    // Must be on before the frame is drawn, as the vertices are read back from lastFrameQuads
    // afterwards.
    null.setRecording(true);
    SdlRendererOptions o;
    o.offscreen = true;
    o.width = o.height = 64;
    std::unique_ptr<SdlRenderer> sdl = SdlRenderer::create(o);
    ASSERT_TRUE(sdl);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (Renderer* r : {static_cast<Renderer*>(&null), static_cast<Renderer*>(sdl.get())}) {
        SCOPED_TRACE(r == &null ? "null renderer" : "sdl renderer");
        auto a = r->createTexture(1, 1, white);
        auto b = r->createTexture(1, 1, white);
        drawMixedFrame(*r, a, b);
        EXPECT_EQ(r->lastFrameStats().drawCalls, 3);
        EXPECT_EQ(r->lastFrameStats().quads, 5);
    }

    const auto& quads = null.lastFrameQuads();
    ASSERT_EQ(quads.size(), 5u);
    // Vertices are in the order TL, TR, BR, BL, so index 2 is the bottom right corner. Quad 3 is
    // the second of the pair reserved together, and its top at 16 shows that both were kept.
    EXPECT_EQ(quads[0].vertices[2].x, 64.0f);
    EXPECT_EQ(quads[1].vertices[1].x, 32.0f);
    EXPECT_EQ(quads[3].vertices[0].y, 16.0f);
    EXPECT_EQ(quads[3].vertices[0].color, (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(quads[4].blend, BlendMode::Additive);

    // Later quads of a run land on top; each run keeps its own vertices.
    EXPECT_EQ(sdl->readPixel(10, 30), (Color4B{0, 255, 0, 255}));
    // Right of the green quad and below the two quads of b, which end at row 32, so the first red
    // quad is still visible.
    EXPECT_EQ(sdl->readPixel(50, 40), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(sdl->readPixel(50, 20), (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(sdl->readPixel(50, 8), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(sdl->readPixel(8, 56), (Color4B{0, 255, 255, 255}));  // green plus blue
}

TEST(SdlRenderer, ALongRunOfOneTextureIsSentInDrawCallsOfBoundedSize) {
    auto sdl = offscreen();
    NullRenderer null({64, 64});
    const std::uint8_t white[4] = {255, 255, 255, 255};
    constexpr int kCap = Renderer::kMaxQuadsPerDraw;
    for (Renderer* r : {static_cast<Renderer*>(sdl.get()), static_cast<Renderer*>(&null)}) {
        SCOPED_TRACE(r == &null ? "null renderer" : "sdl renderer");
        auto t = r->createTexture(1, 1, white);
        r->beginFrame({0, 0, 0, 255});
        // A full run, one more quad, then one call bigger than the cap on its own.
        for (int i = 0; i < kCap; ++i) {
            // Each quad is reserved and committed alone, yet all kCap of them must merge into one
            // draw call.
            quad(r->beginQuads(t, 1), 0, 0, 8, 8, {255, 0, 0, 255});
            r->commitQuads();
        }
        // Same texture and blend, so only the cap makes this quad open a second draw call.
        quad(r->beginQuads(t, 1), 0, 0, 64, 64, {0, 0, 255, 255});  // on top of them all
        r->commitQuads();
        std::vector<Vertex> many(std::size_t(kCap + 1) * 4);
        for (int i = 0; i <= kCap; ++i)
            quad(&many[std::size_t(i) * 4], 32, 32, 64, 64, {0, 255, 0, 255});
        // Three draw calls suffice only if this call is split: kCap - 1 quads fill up the second
        // draw call and the last 2 go into a third. Starting afresh here would take four.
        r->drawQuads(t, many.data(), kCap + 1);
        r->endFrame();
        EXPECT_EQ(r->lastFrameStats().drawCalls, 3);
        EXPECT_EQ(r->lastFrameStats().quads, 2 * kCap + 2);
    }
    // This pixel lies under the red quads and the blue one, so blue proves that order holds from
    // one draw call to the next.
    EXPECT_EQ(sdl->readPixel(4, 4), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(sdl->readPixel(40, 40), (Color4B{0, 255, 0, 255}));
}
