// Where a picture lies in a texture, in 0..1 units, for nodes that emit textured quads.
// Depends on base/Geometry, render/Texture. Any thread (plain values).
#pragma once

#include "engine/base/Geometry.h"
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

}  // namespace eng
