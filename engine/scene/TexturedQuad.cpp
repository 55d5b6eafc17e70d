#include "engine/scene/TexturedQuad.h"

#include <utility>

namespace eng {

TexturedQuad::TexturedQuad(const Rect& local, const Affine& m, const UvRect& uv, Color4B color) {
    struct UV {
        float u, v;
    };
    // Texture corners for the picture's top-left, top-right, bottom-right, bottom-left.
    UV c[4];
    if (uv.rotated) {
        c[0] = {uv.u1, uv.v0};
        c[1] = {uv.u1, uv.v1};
        c[2] = {uv.u0, uv.v1};
        c[3] = {uv.u0, uv.v0};
    } else {
        c[0] = {uv.u0, uv.v0};
        c[1] = {uv.u1, uv.v0};
        c[2] = {uv.u1, uv.v1};
        c[3] = {uv.u0, uv.v1};
    }
    if (uv.flipX) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    if (uv.flipY) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
    }
    const Vec2 p[4] = {m.apply({local.minX(), local.maxY()}), m.apply({local.maxX(), local.maxY()}),
                       m.apply({local.maxX(), local.minY()}),
                       m.apply({local.minX(), local.minY()})};
    for (int i = 0; i < 4; ++i) vertices[i] = Vertex{p[i].x, p[i].y, color, c[i].u, c[i].v};
}

}  // namespace eng
