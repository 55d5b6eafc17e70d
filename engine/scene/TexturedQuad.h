// Four vertices of a picture (or a plain colour) drawn over a rectangle of a node's local
// space, for nodes that emit quads (sprites, colour layers, nine-slice pieces, labels).
// Corners come out in the renderer's order: top-left, top-right, bottom-right, bottom-left.
// Depends on base/, render/Renderer. Any thread (pure maths).
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/UvRect.h"

namespace eng {

struct TexturedQuad {
    Vertex vertices[4];

    TexturedQuad() = default;
    TexturedQuad(const Rect& local, const Affine& toPixels, const UvRect& uv, Color4B color);

    // The same four vertices written straight to out (e.g. space from Renderer::beginQuads).
    static void write(Vertex* out, const Rect& local, const Affine& toPixels, const UvRect& uv,
                      Color4B color);
};

}  // namespace eng
