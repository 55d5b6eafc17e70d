// Turns a posed skeleton into textured quads for the Renderer: region attachments in
// draw order, coloured skeleton x slot x attachment x tint, consecutive quads of one
// texture and blend mode sent in one call. Keeps its vertex buffer between frames.
// Main thread only.
#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/Skeleton.h"

namespace eng {

class SkeletonDrawer {
  public:
    // `toPixels` maps skeleton space to output pixels; `tint` is the node's colour and
    // displayed opacity.
    void draw(const Skeleton& skeleton, Renderer& renderer, const Affine& toPixels, Color4F tint);

  private:
    void flush(Renderer& renderer);

    std::vector<Vertex> vertices_;
    Texture* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace eng
