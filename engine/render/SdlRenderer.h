// The SDL2 backend of Renderer: draws into a resizable window (software or OpenGL driver)
// or into an offscreen RGBA surface that needs no display. Quads are gathered into one
// vertex run per texture and blend mode and sent with one SDL_RenderGeometry call each;
// quads that cannot show are dropped, and in software upright ones go as rectangle copies
// (opaque ones without blending).
// Depends on SDL2 and SDL_image (screenshots); SDL types stay out of this header.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SpanCopy.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace eng {

struct SdlRenderContext;
struct UprightRect;

struct SdlRendererOptions {
    // Auto: OpenGL where a GPU runs it, software where the only OpenGL is itself a
    // software rasteriser (it then costs more than SDL's own software renderer).
    enum class Driver { Software, OpenGL, Auto };

    bool offscreen = false;  // true: an RGBA surface, no window, no display needed
    int width = 1024;        // window or surface size in pixels
    int height = 614;
    std::string title;
    bool resizable = true;
    bool vsync = false;
    Driver driver = Driver::Software;
    // false: everything up to the final SDL draw call (batching included) but not the call;
    // measures the engine's own work.
    bool submitDraws = true;
};

class SdlRenderer : public Renderer {
  public:
    // Null (and one log line) when SDL cannot make the window or renderer.
    static std::unique_ptr<SdlRenderer> create(const SdlRendererOptions& options);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    Size outputSize() const override;
    void beginFrame(Color4B clearColor) override;
    void drawQuads(Texture* texture, const Vertex* vertices, int quadCount,
                   BlendMode blend = BlendMode::Alpha) override;
    void endFrame() override;
    void fillBands(const Rect& content) override;
    RefPtr<Texture> createTexture(int width, int height, const void* rgbaPixels) override;
    PixelOrder preferredPixelOrder() const override;
    bool updateTexture(Texture& texture, const void* pixels, PixelOrder order, bool opaque,
                       AlphaTiles tiles) override;
    bool saveScreenshot(const std::string& path) override;
    Color4B readPixel(int x, int y) override;

    // A window's frame is gone once presented: ask before the frame's endFrame to keep a
    // copy for saveScreenshot/readPixel. Offscreen frames are always kept.
    void captureNextFrame() { captureNext_ = true; }
    void setCapturesEveryFrame(bool on) { captureAll_ = on; }
    // On: only frames asked for above are drawn; the others are batched and counted as
    // usual (pictures still decoding are finished, textures uploaded) but not rasterised,
    // and the offscreen surface keeps the last frame drawn. For runs where nobody looks at
    // most frames: in software nearly all of a frame's time is its pixels.
    void setDrawsOnlyCapturedFrames(bool on) { drawOnlyCaptured_ = on; }
    // Off: upright quads go through SDL's triangle fill like the rest (for comparisons).
    void setUprightRectangles(bool on) { uprightRectangles_ = on; }
    // Off: textured quads of one colour that are not upright rectangles go through SDL's
    // triangle fill rather than being copied span by span (for comparisons).
    void setSpanCopies(bool on) { spanCopies_ = on; }

    SDL_Window* window() const { return window_; }
    // What really draws, e.g. "software" or the GL renderer string.
    const std::string& driverName() const { return driverName_; }
    // Whether a GL renderer string names a rasteriser that runs on the CPU.
    static bool isSoftwareRasteriser(const std::string& glRenderer);
    const SdlRendererOptions& options() const { return options_; }

  protected:
    Vertex* openRun(Texture* texture, int quadCount, BlendMode blend) override;

  private:
    explicit SdlRenderer(const SdlRendererOptions& options);
    bool open();
    void flush();
    void closeRun();
    // Vertices in the open run.
    std::size_t batchSize() const { return std::size_t(runCursor_ - batch_.data()); }
    void keepTurnedQuadsOffTheCopyPath(Vertex* first, std::size_t size);
    bool copiesWithoutBlending(const SdlTexture* texture, const Vertex* first,
                               std::size_t size) const;
    void drawTriangles(SDL_Texture* handle, const SdlTexture* texture, Vertex* first,
                       std::size_t size);
    void drawRectangle(SDL_Texture* handle, const SdlTexture* texture, const UprightRect& r,
                       Color4B color);
    static bool sameColour(const Vertex* quad);
    bool lockForSpans(SDL_Texture* handle, PixelBuffer& out);
    void drawSpans(const PixelBuffer& source, bool opaqueTexture, const AlphaTiles* tiles,
                   const Vertex* quad);
    void copyRectangle(const PixelBuffer& source, const SdlTexture& texture, const UprightRect& r,
                       Color4B color);
    void findSpanTarget();
    void copyVisibleTiles(SDL_Texture* handle, const SdlTexture& texture, const UprightRect& r,
                          Color4B color);
    bool readBack();
    void upload(SdlTexture& texture, const void* pixels, PixelOrder order);
    SDL_Texture* makeHandle(int width, int height);
    void stretchEdge(const SDL_Rect& edge, const SDL_Rect& band, RefPtr<SdlTexture>& texture);

    SdlRendererOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;             // the offscreen target
    std::shared_ptr<SdlRenderContext> context_;  // shared with textures
    RefPtr<SdlTexture> white_;
    std::string driverName_;
    bool ownsVideo_ = false;
    bool softwareRaster_ = false;
    std::uint32_t textureFormat_ = 0;   // an SDL_PixelFormatEnum, set on opening
    std::vector<std::uint8_t> upload_;  // converted pixels on their way to a texture

    std::vector<Vertex> batch_;  // room for the open run, which starts at its front
    std::vector<int> indices_;   // 0,1,2, 0,2,3 per quad, grown on demand
    std::vector<Vertex> split_;  // triangles of a quad too big for SDL's software fill
    RefPtr<SdlTexture> bandColumn_, bandRow_;  // the content's edges, read back each frame
    std::vector<std::uint8_t> bandPixels_;
    float outputWidth_ = 0;  // of this frame, for culling
    float outputHeight_ = 0;
    RenderStats stats_;

    bool uprightRectangles_ = true;
    bool spanCopies_ = true;
    PixelBuffer spanTarget_;  // this frame's pixels, when spans may be drawn into them
    bool captureNext_ = false;
    bool captureAll_ = false;
    bool drawOnlyCaptured_ = false;
    bool drawing_ = true;  // this frame's quads reach SDL
    int capturedWidth_ = 0;
    int capturedHeight_ = 0;
    std::vector<std::uint8_t> captured_;  // RGBA8, rows top first
};

}  // namespace eng
