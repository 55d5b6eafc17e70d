#include "engine/scene/TexturedQuad.h"

#include <utility>

namespace eng {

TexturedQuad::TexturedQuad(const Rect& local, const Affine& m, const UvRect& uv, Color4B color) {
    write(vertices, local, m, uv, color);
}

// Plain stores field by field: built as small arrays first, the vertices went through the
// stack in pieces and were read back whole, which stalled on every quad.
void TexturedQuad::write(Vertex* out, const Rect& local, const Affine& m, const UvRect& uv,
                         Color4B color) {
    // Texture corners for the picture's top-left, top-right, bottom-right, bottom-left.
    float u0, v0, u1, v1, u2, v2, u3, v3;
    if (uv.rotated) {
        u0 = uv.u1, v0 = uv.v0, u1 = uv.u1, v1 = uv.v1;
        u2 = uv.u0, v2 = uv.v1, u3 = uv.u0, v3 = uv.v0;
    } else {
        u0 = uv.u0, v0 = uv.v0, u1 = uv.u1, v1 = uv.v0;
        u2 = uv.u1, v2 = uv.v1, u3 = uv.u0, v3 = uv.v1;
    }
    if (uv.flipX) {
        std::swap(u0, u1), std::swap(v0, v1);
        std::swap(u2, u3), std::swap(v2, v3);
    }
    if (uv.flipY) {
        std::swap(u0, u3), std::swap(v0, v3);
        std::swap(u1, u2), std::swap(v1, v2);
    }
    // m.apply on each corner, sharing the products (the same sums in the same order).
    const float x0 = local.minX(), x1 = local.maxX(), y0 = local.minY(), y1 = local.maxY();
    const float ax0 = m.a * x0, ax1 = m.a * x1, bx0 = m.b * x0, bx1 = m.b * x1;
    const float cy0 = m.c * y0, cy1 = m.c * y1, dy0 = m.d * y0, dy1 = m.d * y1;
    auto put = [color](Vertex& v, float x, float y, float u, float t) {
        v.x = x;
        v.y = y;
        v.color = color;
        v.u = u;
        v.v = t;
    };
    put(out[0], ax0 + cy1 + m.tx, bx0 + dy1 + m.ty, u0, v0);
    put(out[1], ax1 + cy1 + m.tx, bx1 + dy1 + m.ty, u1, v1);
    put(out[2], ax1 + cy0 + m.tx, bx1 + dy0 + m.ty, u2, v2);
    put(out[3], ax0 + cy0 + m.tx, bx0 + dy0 + m.ty, u3, v3);
}

}  // namespace eng
