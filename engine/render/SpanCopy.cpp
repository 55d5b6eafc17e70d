#include "engine/render/SpanCopy.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

using i64 = std::int64_t;

// Vertices in half pixels (pixel centres fall on odd values), texels in whole texels.
struct Point {
    i64 x, y;
};

i64 cross(Point a, Point b, i64 cx, i64 cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Which edges own the pixel centres that fall exactly on them, so that two triangles
// sharing an edge draw each pixel once.
bool topLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

i64 floorDiv(i64 n, i64 d) {  // d > 0
    const i64 q = n / d;
    return q - (n % d != 0 && n < 0);
}

i64 ceilDiv(i64 n, i64 d) {
    return -floorDiv(-n, d);
}

// floor(n / area) along a span, stepped exactly: a whole part and a remainder.
struct Stepper {
    i64 q, r, dq, dr, area;
    Stepper(i64 n, i64 dn, i64 a) : q(floorDiv(n, a)), dq(floorDiv(dn, a)), area(a) {
        r = n - q * a;
        dr = dn - dq * a;
    }
    void next() {
        q += dq;
        r += dr;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

struct Channels {
    std::uint32_t a, r, g, b;
    explicit Channels(std::uint32_t p)
        : a(p >> 24), r((p >> 16) & 255), g((p >> 8) & 255), b(p & 255) {}
    std::uint32_t pack() const { return a << 24 | r << 16 | g << 8 | b; }
};

// One pixel as the software fill writes it: the texel tinted by the colour, then copied,
// blended over or added to the target, in the fill's integer arithmetic.
template <SpanBlend kBlend, bool kTinted>
struct Put {
    Channels tint;
    bool targetAlpha;

    void operator()(std::uint32_t* dst, std::uint32_t texel) const {
        if constexpr (kBlend == SpanBlend::Opaque && !kTinted) {
            *dst = texel;
            return;
        }
        Channels s(texel);
        if constexpr (kTinted) {
            s.r = s.r * tint.r / 255;
            s.g = s.g * tint.g / 255;
            s.b = s.b * tint.b / 255;
            s.a = s.a * tint.a / 255;
        }
        if constexpr (kBlend == SpanBlend::Opaque) {
            *dst = s.pack();
            return;
        }
        if (s.a == 0 && kBlend == SpanBlend::Alpha) return;  // blending it changes nothing
        if (s.a == 255) {
            if constexpr (kBlend == SpanBlend::Alpha) {
                *dst = s.pack();
                return;
            }
        } else {
            s.r = s.r * s.a / 255;
            s.g = s.g * s.a / 255;
            s.b = s.b * s.a / 255;
        }
        Channels d(*dst);
        if (!targetAlpha) d.a = 255;
        if constexpr (kBlend == SpanBlend::Alpha) {
            const std::uint32_t keep = 255 - s.a;
            d.r = s.r + keep * d.r / 255;
            d.g = s.g + keep * d.g / 255;
            d.b = s.b + keep * d.b / 255;
            d.a = s.a + keep * d.a / 255;
        } else {
            d.r = std::min<std::uint32_t>(255, s.r + d.r);
            d.g = std::min<std::uint32_t>(255, s.g + d.g);
            d.b = std::min<std::uint32_t>(255, s.b + d.b);
        }
        *dst = d.pack();
    }
};

template <class PutPixel>
long fillTriangle(Point d0, Point d1, Point d2, Point s0, Point s1, Point s2,
                  const PixelBuffer& texture, const PixelBuffer& target, const PutPixel& put) {
    i64 area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return 0;
    // The texel at the far end of each axis is the last one read, not one beyond it.
    {
        const i64 maxX = std::max({s0.x, s1.x, s2.x}), minX = std::min({s0.x, s1.x, s2.x});
        const i64 maxY = std::max({s0.y, s1.y, s2.y}), minY = std::min({s0.y, s1.y, s2.y});
        for (Point* s : {&s0, &s1, &s2}) {
            if (maxX > minX && s->x == maxX) --s->x;
            if (maxY > minY && s->y == maxY) --s->y;
            // Only a texture coordinate of exactly 1 on every corner gets here.
            s->x = std::clamp<i64>(s->x, 0, texture.width - 1);
            s->y = std::clamp<i64>(s->y, 0, texture.height - 1);
        }
    }
    // The pixels of the bounding box, on the target.
    const i64 minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const i64 minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    const i64 boxX = minX >> 1, boxY = minY >> 1;
    const i64 x0 = std::max<i64>(0, boxX),
              x1 = std::min<i64>(target.width, boxX + ((maxX - minX) >> 1));
    const i64 y0 = std::max<i64>(0, boxY),
              y1 = std::min<i64>(target.height, boxY + ((maxY - minY) >> 1));
    if (x0 >= x1 || y0 >= y1) return 0;

    const bool clockwise = area > 0;
    const i64 sign = clockwise ? 1 : -1;
    area *= sign;
    // Edge e is opposite corner e; its weight grows by step[e] a pixel to the right.
    const Point a[3] = {d1, d2, d0}, b[3] = {d2, d0, d1};
    i64 step[3], bias[3];
    for (int e = 0; e < 3; ++e) {
        step[e] = sign * (a[e].y - b[e].y) * 2;
        bias[e] = topLeft(a[e], b[e], clockwise) ? 0 : -1;
    }
    const i64 su0 = s0.x - s2.x, su1 = s1.x - s2.x, sv0 = s0.y - s2.y, sv1 = s1.y - s2.y;
    const i64 du = step[0] * su0 + step[1] * su1, dv = step[0] * sv0 + step[1] * sv1;
    const auto* texels = texture.pixels;
    long written = 0;
    for (i64 y = y0; y < y1; ++y) {
        i64 w[3], lo = x0, hi = x1 - 1;
        for (int e = 0; e < 3; ++e) {
            w[e] = sign * cross(a[e], b[e], 2 * x0 + 1, 2 * y + 1);
            const i64 c = w[e] + bias[e];  // inside while c + step * (x - x0) >= 0
            if (step[e] > 0)
                lo = std::max(lo, x0 + ceilDiv(-c, step[e]));
            else if (step[e] < 0)
                hi = std::min(hi, x0 + floorDiv(c, -step[e]));
            else if (c < 0)
                hi = lo - 1;
        }
        if (lo > hi) continue;
        const i64 w0 = w[0] + step[0] * (lo - x0), w1 = w[1] + step[1] * (lo - x0);
        Stepper u(w0 * su0 + w1 * su1 + s2.x * area, du, area);
        Stepper v(w0 * sv0 + w1 * sv1 + s2.y * area, dv, area);
        auto* row = reinterpret_cast<std::uint32_t*>(target.pixels + y * target.pitch);
        for (i64 x = lo; x <= hi; ++x) {
            std::uint32_t texel;
            std::memcpy(&texel, texels + v.q * texture.pitch + u.q * 4, 4);
            put(row + x, texel);
            u.next();
            v.next();
        }
        written += long(hi - lo + 1);
    }
    return written;
}

template <class PutPixel>
long fillQuad(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target,
              const PutPixel& put) {
    // Cut to whole pixels and texels as the software fill cuts them.
    Point d[4], s[4];
    for (int i = 0; i < 4; ++i) {
        d[i] = {i64(int(q[i].x)) * 2, i64(int(q[i].y)) * 2};
        s[i] = {i64(int(q[i].u * float(texture.width))), i64(int(q[i].v * float(texture.height)))};
    }
    return fillTriangle(d[0], d[1], d[2], s[0], s[1], s[2], texture, target, put) +
           fillTriangle(d[0], d[2], d[3], s[0], s[2], s[3], texture, target, put);
}

template <SpanBlend kBlend>
long fillQuadTinted(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target) {
    const Color4B c = q[0].color;
    const Channels tint(std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 |
                        std::uint32_t(c.g) << 8 | c.b);
    if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255)
        return fillQuad(q, texture, target, Put<kBlend, false>{tint, target.alpha});
    return fillQuad(q, texture, target, Put<kBlend, true>{tint, target.alpha});
}

}  // namespace

long copyQuadSpans(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target,
                   SpanBlend blend) {
    if (!texture.pixels || !target.pixels || texture.width <= 0 || texture.height <= 0) return 0;
    switch (blend) {
        case SpanBlend::Opaque:
            return fillQuadTinted<SpanBlend::Opaque>(q, texture, target);
        case SpanBlend::Alpha:
            return fillQuadTinted<SpanBlend::Alpha>(q, texture, target);
        case SpanBlend::Additive:
            return fillQuadTinted<SpanBlend::Additive>(q, texture, target);
    }
    return 0;
}

}  // namespace eng
