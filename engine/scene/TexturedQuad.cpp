#include "engine/scene/TexturedQuad.h"

#include <utility>

namespace eng {

UvRect UvRect::fromPixels(const Texture& texture, const Rect& r, bool rotated) {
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
