// Four vertices of a picture (or a plain colour) drawn over a rectangle of a node's local
// space, for nodes that emit quads (sprites, colour layers, nine-slice pieces, labels).
// Corners come out in the renderer's order: top-left, top-right, bottom-right, bottom-left.
// Depends on base/, render/Renderer. Any thread (pure maths).
#pragma once

#include <utility>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/UvRect.h"

namespace eng {

struct TexturedQuad {
    Vertex vertices[4];

    TexturedQuad() = default;
    TexturedQuad(const Rect& local, const Affine& toPixels, const UvRect& uv, Color4B color) {
        write(vertices, local, toPixels, uv, color);
    }

    // The same four vertices written straight to out (e.g. space from Renderer::beginQuads).
    // Inline: a sprite's draw is little more than this.
    static void write(Vertex* out, const Rect& local, const Affine& m, const UvRect& uv,
                      Color4B color) {
        // Mirroring swaps the picture's left and right (top and bottom) texture edges; a
        // picture stored turned has its x along v and its y along u.
        float u0 = uv.u0, v0 = uv.v0, u1 = uv.u1, v1 = uv.v1;
        const bool swapU = uv.rotated ? uv.flipY : uv.flipX;
        const bool swapV = uv.rotated ? uv.flipX : uv.flipY;
        if (swapU) std::swap(u0, u1);
        if (swapV) std::swap(v0, v1);
        // m.apply on each corner, sharing the products (the same sums in the same order).
        const float x0 = local.minX(), x1 = local.maxX(), y0 = local.minY(), y1 = local.maxY();
        const float ax0 = m.a * x0, ax1 = m.a * x1, bx0 = m.b * x0, bx1 = m.b * x1;
        const float cy0 = m.c * y0, cy1 = m.c * y1, dy0 = m.d * y0, dy1 = m.d * y1;
        // Plain stores field by field: built as small arrays first, the vertices went through
        // the stack in pieces and were read back whole, which stalled on every quad.
        auto put = [color](Vertex& v, float x, float y, float u, float t) {
            v.x = x;
            v.y = y;
            v.color = color;
            v.u = u;
            v.v = t;
        };
        // Corners top-left, top-right, bottom-right, bottom-left.
        const float xs[4] = {ax0 + cy1 + m.tx, ax1 + cy1 + m.tx, ax1 + cy0 + m.tx,
                             ax0 + cy0 + m.tx};
        const float ys[4] = {bx0 + dy1 + m.ty, bx1 + dy1 + m.ty, bx1 + dy0 + m.ty,
                             bx0 + dy0 + m.ty};
        if (!uv.rotated) {
            put(out[0], xs[0], ys[0], u0, v0);
            put(out[1], xs[1], ys[1], u1, v0);
            put(out[2], xs[2], ys[2], u1, v1);
            put(out[3], xs[3], ys[3], u0, v1);
        } else {
            put(out[0], xs[0], ys[0], u1, v0);
            put(out[1], xs[1], ys[1], u1, v1);
            put(out[2], xs[2], ys[2], u0, v1);
            put(out[3], xs[3], ys[3], u0, v0);
        }
    }
};

}  // namespace eng
