// A GPU- or backend-side picture made by a Renderer. Sizes are in pixels. The pixels of
// the source are straight-alpha RGBA8 rows, top row first. Main thread only.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Texture : public Ref {
  public:
    Texture(int width, int height) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_;
    int height_;
};

}  // namespace eng
