// Four vertices of a picture (or a plain colour) drawn over a rectangle of a node's local
// space, for nodes that emit quads (sprites, colour layers, nine-slice pieces, labels).
// Corners come out in the renderer's order: top-left, top-right, bottom-right, bottom-left.
// Depends on base/, render/Renderer. Any thread (pure maths).
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

// A region of a texture in 0..1 units, v down (top row first). rotated: the picture is
// stored turned 90 degrees clockwise (its top edge along the region's right side).
// flipX / flipY mirror the picture within the quad.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool rotated = false;
    bool flipX = false, flipY = false;

    // pixelRect is the picture's shown (unrotated) size at its place in the texture.
    static UvRect fromPixels(const Texture& texture, const Rect& pixelRect, bool rotated);
};

struct TexturedQuad {
    Vertex vertices[4];

    TexturedQuad() = default;
    TexturedQuad(const Rect& local, const Affine& toPixels, const UvRect& uv, Color4B color);
};

}  // namespace eng
