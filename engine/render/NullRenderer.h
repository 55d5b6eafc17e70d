// A renderer that draws nothing: it counts quads and draw calls (batching as a real backend
// would: consecutive quads with the same texture and blend mode make one call), makes
// textures that carry only their sizes, and can keep the last frame's quads for tests.
// Depends on render/Renderer. Main thread only.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
  public:
    struct Quad {
        Texture* texture;  // valid while the texture lives
        BlendMode blend;
        Vertex vertices[4];
    };

    explicit NullRenderer(Size outputSize = {1024, 614}) : output_(outputSize) {}

    Size outputSize() const override { return output_; }
    void setOutputSize(Size size) { output_ = size; }

    void beginFrame(Color4B clearColor) override;
    void drawQuads(Texture* texture, const Vertex* vertices, int quadCount,
                   BlendMode blend) override;
    void endFrame() override;
    RefPtr<Texture> createTexture(int width, int height, const void* rgbaPixels) override;
    bool updateTexture(Texture& texture, const void* pixels, PixelOrder order, bool opaque,
                       AlphaTiles tiles) override;
    // There are no pixels: false and one log line.
    bool saveScreenshot(const std::string& path) override;
    Color4B readPixel(int x, int y) override { return {0, 0, 0, 0}; }

    // Keep every quad of the last finished frame (off by default: it costs memory).
    void setRecording(bool on) { recording_ = on; }
    const std::vector<Quad>& lastFrameQuads() const { return lastQuads_; }
    std::uint64_t framesDrawn() const { return frames_; }

  private:
    Size output_;
    RenderStats current_;
    Texture* lastTexture_ = nullptr;
    BlendMode lastBlend_ = BlendMode::Alpha;
    bool batchOpen_ = false;
    int runQuads_ = 0;  // in the current draw call
    bool recording_ = false;
    std::vector<Quad> quads_;
    std::vector<Quad> lastQuads_;
    std::uint64_t frames_ = 0;
};

}  // namespace eng
