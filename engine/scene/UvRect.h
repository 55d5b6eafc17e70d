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

    // pixelRect is the picture's shown (unrotated) size at its place in the texture. Inline,
    // and the whole texture without dividing: most sprites show one whole picture.
    static UvRect fromPixels(const Texture& texture, const Rect& pixelRect, bool rotated) {
        const Rect& r = pixelRect;
        if (!rotated && r.origin == Vec2() &&
            r.size == Size(float(texture.width()), float(texture.height())))
            return {};
        const float w = texture.width() > 0 ? float(texture.width()) : 1.0f;
        const float h = texture.height() > 0 ? float(texture.height()) : 1.0f;
        // A rotated picture covers its height across and its width down.
        const float fw = rotated ? r.size.height : r.size.width;
        const float fh = rotated ? r.size.width : r.size.height;
        UvRect uv;
        uv.u0 = r.origin.x / w;
        uv.v0 = r.origin.y / h;
        uv.u1 = (r.origin.x + fw) / w;
        uv.v1 = (r.origin.y + fh) / h;
        uv.rotated = rotated;
        return uv;
    }
};

}  // namespace eng
