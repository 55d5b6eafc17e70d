// The drawing interface every node draws through. Backends: SDL2 (window or offscreen
// surface) and a null renderer that only counts. Vertices arrive in output pixels (the
// scene manager folds the design-to-window stretch and the y flip into the root
// transform), so the backend does no per-vertex maths of its own beyond batching.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/AlphaTiles.h"
#include "engine/render/Texture.h"

namespace eng {

// Straight-alpha colour; u, v in 0..1 of the texture.
struct Vertex {
    float x, y;
    Color4B color;
    float u, v;
};

enum class BlendMode : std::uint8_t { Alpha, Additive };

// Byte order of the pixels handed to updateTexture: R, G, B, A or B, G, R, A in memory.
enum class PixelOrder : std::uint8_t { RGBA, BGRA };

struct RenderStats {
    int drawCalls = 0;   // runs sent (one texture and blend mode each)
    int quads = 0;       // quads handed in
    int culled = 0;      // of those, not drawn: off the output or fully transparent
    int rectangles = 0;  // of those, drawn as upright rectangle copies or fills
    int unblended = 0;   // of the rectangles, copied or filled without blending (opaque)
    long skipped = 0;    // pixels of those rectangles left out as wholly transparent
    int spans = 0;       // of the quads, copied span by span (turned, mirrored or scaled)
    int split = 0;       // of the quads, filled in pieces (too big for one software fill)
};

class Renderer {
  public:
    // A merged run stops growing here, so that its vertices stay in the cache between being
    // written and being sent (a whole crowd of sprites in one run would not).
    static constexpr int kMaxQuadsPerDraw = 2048;

    virtual ~Renderer() = default;

    // Pixel size of what is drawn into (window drawable or offscreen surface).
    virtual Size outputSize() const = 0;

    virtual void beginFrame(Color4B clearColor) = 0;
    // Quads of four vertices each (corners in order: top-left, top-right, bottom-right,
    // bottom-left, as drawn). texture may be null for plain colour. Consecutive calls with
    // the same texture and blend mode are merged into one draw call of up to
    // kMaxQuadsPerDraw quads (more only when one call brings more).
    virtual void drawQuads(Texture* texture, const Vertex* vertices, int quadCount,
                           BlendMode blend = BlendMode::Alpha) = 0;
    // The same as one drawQuads call, for callers that compute the vertices anyway: room for
    // quadCount quads, which the caller fills and hands over with commitQuads() before any
    // other call on the renderer. A batching backend gives out room in its open run, so the
    // vertices are written once; by default they go through drawQuads.
    Vertex* beginQuads(Texture* texture, int quadCount, BlendMode blend = BlendMode::Alpha) {
        // A sprite that continues the run costs a comparison and a bump, not a call.
        if (texture == runTexture_.get() && blend == runBlend_ && quadCount > 0 &&
            std::size_t(runEnd_ - runCursor_) >= std::size_t(quadCount) * 4) {
            Vertex* out = runCursor_;
            runCursor_ += std::size_t(quadCount) * 4;
            return out;
        }
        return openRun(texture, quadCount, blend);
    }
    void commitQuads() {
        if (pendingQuads_ > 0) drawPendingQuads();
    }
    // Flushes the batch and shows the frame.
    virtual void endFrame() = 0;
    // Within a frame, once the scene is drawn into `content` (output pixels, y down): the
    // rest of the output shows the content's edges carried outwards, slightly dimmed, so a
    // picture kept in proportion has no empty bars beside it. Backends that cannot read
    // their frame leave the bands as they are.
    virtual void fillBands(const Rect& content) {}

    // A picture still being decoded (see Texture) is finished before quads of it are drawn,
    // and only when one of them can show: none waits for quads off the frame or at
    // opacity 0. Backends call this as they draw a run of quadCount quads.
    static void awaitPixelsIfShown(Texture* texture, const Vertex* quads, int quadCount,
                                   Size output);

    // Pixels are straight-alpha RGBA8, top row first. Returns null on failure. Without
    // pixels the texture is transparent until updateTexture fills it.
    virtual RefPtr<Texture> createTexture(int width, int height, const void* rgbaPixels) = 0;
    // New pixels for a whole texture this renderer made (its size, rows top first, straight
    // alpha, in `order`); opaque says whether every alpha is 255, tiles what each tile holds
    // (empty: not known). Pixels in the preferred order go in without conversion. False
    // when the backend cannot take them.
    virtual PixelOrder preferredPixelOrder() const { return PixelOrder::RGBA; }
    virtual bool updateTexture(Texture& texture, const void* pixels, PixelOrder order, bool opaque,
                               AlphaTiles tiles = {}) {
        return false;
    }

    // Writes the last finished frame as PNG. False (and one log line) on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
    // The last finished frame's pixel at (x, y) in output pixels, y down; for tests.
    virtual Color4B readPixel(int x, int y) = 0;

    const RenderStats& lastFrameStats() const { return lastStats_; }

  protected:
    // beginQuads when the open run cannot take the quads. A batching backend ends the run as
    // it must, opens one for texture and blend, sets the run fields below and returns room
    // for quadCount quads from it. By default the quads wait in a buffer for commitQuads.
    virtual Vertex* openRun(Texture* texture, int quadCount, BlendMode blend);

    // The open run: room from runCursor_ to runEnd_ (none while they are equal) for quads of
    // runTexture_, which is held until the run is sent, and runBlend_.
    RefPtr<Texture> runTexture_;
    BlendMode runBlend_ = BlendMode::Alpha;
    Vertex* runCursor_ = nullptr;
    Vertex* runEnd_ = nullptr;

    RenderStats lastStats_;

  private:
    void drawPendingQuads();

    // What the default beginQuads handed out, drawn on commitQuads.
    std::vector<Vertex> pending_;
    Texture* pendingTexture_ = nullptr;
    BlendMode pendingBlend_ = BlendMode::Alpha;
    int pendingQuads_ = 0;
};

}  // namespace eng
