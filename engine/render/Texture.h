// A GPU- or backend-side picture made by a Renderer. Sizes are in pixels. The pixels of
// the source are straight-alpha RGBA8 rows, top row first.
// A texture may be made before its pixels are decoded (see TextureCache): it then carries
// a way to wait for them, which the renderer calls before the texture is first drawn, so
// no frame shows it missing. Main thread only.
#pragma once

#include <functional>
#include <utility>

#include "engine/base/Ref.h"

namespace eng {

class Texture : public Ref {
  public:
    Texture(int width, int height) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels still on their way: wait() blocks until they are in the texture.
    bool hasPendingPixels() const { return static_cast<bool>(awaitPixels_); }
    void setPendingPixels(std::function<void()> wait) { awaitPixels_ = std::move(wait); }
    void clearPendingPixels() { awaitPixels_ = nullptr; }
    void awaitPixels() {
        if (!awaitPixels_) return;
        auto wait = std::move(awaitPixels_);
        awaitPixels_ = nullptr;
        wait();
    }

  private:
    int width_;
    int height_;
    std::function<void()> awaitPixels_;
};

}  // namespace eng
