#include "engine/render/SpanCopy.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

__extension__ typedef __int128 i128;

// A texel coordinate along a span in fixed point with kFraction bits: the exact value is
// n / area at the span's start and grows by dn / area a pixel. Start and step are rounded up,
// so the fixed value never falls below the exact one and exceeds it by less than a 2^-28th
// of a texel over a span of up to 4096 pixels; the exact value is at least 1 / area below the next
// whole texel, so both cut to the same texel for any triangle under 2^28 half-pixels
// squared (a quad of some 30 million pixels).
constexpr int kFraction = 40;

i64 fixedUp(i64 n, i64 area) {
    const i128 scaled = i128(n) << kFraction;
    return i64(scaled / area + (scaled % area > 0));
}

// Two channels in the low bytes of two 16-bit lanes: red and blue, or alpha and green.
constexpr std::uint32_t kLanes = 0x00FF00FF;

// x / 255 in both lanes at once, exact for lane values up to 255 * 255.
std::uint32_t div255(std::uint32_t x) {
    return ((x + 0x00010001 + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

// Lanes of up to 510 cut to 255.
std::uint32_t saturated(std::uint32_t x) {
    const std::uint32_t over = x & 0x01000100;
    return (x | (over - (over >> 8))) & kLanes;
}

std::uint32_t scaled(std::uint32_t channel, std::uint32_t by) {
    return channel * by / 255;
}

// One pixel as the software fill writes it: the texel tinted by the colour, then copied,
// blended over or added to the target, in the fill's integer arithmetic.
template <SpanBlend kBlend, bool kTinted>
struct Put {
    Color4B tint;
    bool targetAlpha;

    void operator()(std::uint32_t* dst, std::uint32_t s) const {
        if constexpr (kTinted) {
            s = scaled(s >> 24, tint.a) << 24 | scaled((s >> 16) & 255, tint.r) << 16 |
                scaled((s >> 8) & 255, tint.g) << 8 | scaled(s & 255, tint.b);
        }
        if constexpr (kBlend == SpanBlend::Opaque) {
            *dst = s;
            return;
        }
        const std::uint32_t a = s >> 24;
        if (a == 0) return;  // blending or adding it changes nothing
        std::uint32_t d = *dst;
        if (!targetAlpha) d |= 0xFF000000;
        if constexpr (kBlend == SpanBlend::Alpha) {
            if (a == 255) {
                *dst = s;
                return;
            }
            // The colour premultiplied, the alpha as it is.
            const std::uint32_t rb = div255((s & kLanes) * a);
            const std::uint32_t ag = (div255(((s >> 8) & kLanes) * a) & 255) | a << 16;
            const std::uint32_t keep = 255 - a;
            *dst = (rb + div255((d & kLanes) * keep)) | (ag + div255(((d >> 8) & kLanes) * keep))
                                                            << 8;
        } else {
            std::uint32_t rb = s & kLanes, g = (s >> 8) & 255;
            if (a != 255) {
                rb = div255(rb * a);
                g = g * a / 255;
            }
            *dst = saturated(rb + (d & kLanes)) | saturated(g + ((d >> 8) & kLanes)) << 8;
        }
    }
};

template <class PutPixel>
long fillTriangle(Point d0, Point d1, Point d2, Point s0, Point s1, Point s2,
                  const PixelBuffer& texture, const PixelBuffer& target, const AlphaTiles& empty,
                  const PutPixel& put) {
    // Leaving out what holds nothing changes nothing only where blending or adding.
    const bool skipEmpty = !empty.empty() &&
                           !std::is_same_v<PutPixel, Put<SpanBlend::Opaque, true>> &&
                           !std::is_same_v<PutPixel, Put<SpanBlend::Opaque, false>>;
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
    const i64 du = fixedUp(step[0] * su0 + step[1] * su1, area);
    const i64 dv = fixedUp(step[0] * sv0 + step[1] * sv1, area);
    const auto* texels = texture.pixels;
    const i64 pitch = texture.pitch;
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
        i64 u = fixedUp(w0 * su0 + w1 * su1 + s2.x * area, area);
        i64 v = fixedUp(w0 * sv0 + w1 * sv1 + s2.y * area, area);
        auto* out = reinterpret_cast<std::uint32_t*>(target.pixels + y * target.pitch) + lo;
        auto* const end = out + (hi - lo + 1);
        for (; out != end; ++out, u += du, v += dv) {
            const i64 tu = u >> kFraction, tv = v >> kFraction;
            // Where a tile holds nothing, its texels are not even read (a big picture turned
            // reads a new cache line at almost every pixel).
            if (skipEmpty && empty.kinds[std::size_t((tv / AlphaTiles::kSize) * empty.columns +
                                                     tu / AlphaTiles::kSize)] == AlphaTiles::Empty)
                continue;
            std::uint32_t texel;
            std::memcpy(&texel, texels + tv * pitch + tu * 4, 4);
            put(out, texel);
        }
        written += long(hi - lo + 1);
    }
    return written;
}

template <class PutPixel>
long fillQuad(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target,
              const AlphaTiles& tiles, const PutPixel& put) {
    // Cut to whole pixels and texels as the software fill cuts them.
    Point d[4], s[4];
    for (int i = 0; i < 4; ++i) {
        d[i] = {i64(int(q[i].x)) * 2, i64(int(q[i].y)) * 2};
        s[i] = {i64(int(q[i].u * float(texture.width))), i64(int(q[i].v * float(texture.height)))};
    }
    return fillTriangle(d[0], d[1], d[2], s[0], s[1], s[2], texture, target, tiles, put) +
           fillTriangle(d[0], d[2], d[3], s[0], s[2], s[3], texture, target, tiles, put);
}

// Calls draw with the pixel writer for the colour and blend.
template <SpanBlend kBlend, class Draw>
long withTint(Color4B c, const PixelBuffer& target, const Draw& draw) {
    if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255)
        return draw(Put<kBlend, false>{c, target.alpha});
    return draw(Put<kBlend, true>{c, target.alpha});
}

template <class Draw>
long withPut(Color4B c, SpanBlend blend, const PixelBuffer& target, const Draw& draw) {
    switch (blend) {
        case SpanBlend::Opaque:
            return withTint<SpanBlend::Opaque>(c, target, draw);
        case SpanBlend::Alpha:
            return withTint<SpanBlend::Alpha>(c, target, draw);
        case SpanBlend::Additive:
            return withTint<SpanBlend::Additive>(c, target, draw);
    }
    return 0;
}

// An upright rectangle, scaled as SDL's scaled copy scales (the texel under each pixel in
// 16.16 steps from half a step in), or unscaled, where the tiles (when known) let empty
// runs be skipped and opaque ones be copied as they are.
template <class PutPixel>
long copyRectWith(const UprightRect& r, const PixelBuffer& texture, const PixelBuffer& target,
                  const AlphaTiles* tiles, bool plain, bool opaqueCopy, const PutPixel& put) {
    const i64 dw = r.x1 - r.x0, dh = r.y1 - r.y0, sw = r.u1 - r.u0, sh = r.v1 - r.v0;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
    const i64 x0 = std::max(0, r.x0), x1 = std::min(target.width, r.x1);
    const i64 y0 = std::max(0, r.y0), y1 = std::min(target.height, r.y1);
    if (x0 >= x1 || y0 >= y1) return 0;
    const i64 incx = (sw << 16) / dw, incy = (sh << 16) / dh;
    const bool unscaled = sw == dw && sh == dh;
    if (tiles && tiles->empty()) tiles = nullptr;
    constexpr int k = AlphaTiles::kSize;
    long written = 0;
    for (i64 y = y0; y < y1; ++y) {
        const i64 ty = r.v0 + ((incy / 2 + (y - r.y0) * incy) >> 16);
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(texture.pixels + ty * texture.pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(target.pixels + y * target.pitch);
        if (!unscaled) {
            i64 pos = incx / 2 + (x0 - r.x0) * incx;
            for (i64 x = x0; x < x1; ++x, pos += incx) put(out + x, row[r.u0 + (pos >> 16)]);
            written += long(x1 - x0);
            continue;
        }
        const i64 shift = r.u0 - r.x0;  // texel column of a pixel column
        for (i64 x = x0; x < x1;) {
            i64 end = x1;
            // Without tiles, an opaque copy is one run of opaque texels.
            AlphaTiles::Kind kind = opaqueCopy ? AlphaTiles::Opaque : AlphaTiles::Mixed;
            if (tiles) {
                const int column = int((x + shift) / k), tileRow = int(ty / k);
                kind = tiles->at(column, tileRow);
                int last = column;
                while ((last + 1) * k - shift < x1 && tiles->at(last + 1, tileRow) == kind) ++last;
                end = std::min<i64>(x1, (last + 1) * k - shift);
            }
            if (kind == AlphaTiles::Opaque && plain) {
                std::memcpy(out + x, row + x + shift, std::size_t(end - x) * 4);
                written += long(end - x);
            } else if (kind != AlphaTiles::Empty) {
                for (i64 i = x; i < end; ++i) put(out + i, row[i + shift]);
                written += long(end - x);
            }
            x = end;
        }
    }
    return written;
}

}  // namespace

long copyQuadSpans(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target,
                   SpanBlend blend, const AlphaTiles* tiles) {
    if (!texture.pixels || !target.pixels || texture.width <= 0 || texture.height <= 0) return 0;
    static const AlphaTiles kNone;
    const AlphaTiles& known = tiles ? *tiles : kNone;
    return withPut(q[0].color, blend, target,
                   [&](const auto& put) { return fillQuad(q, texture, target, known, put); });
}

long copyRect(const UprightRect& r, const PixelBuffer& texture, const PixelBuffer& target,
              Color4B color, SpanBlend blend, const AlphaTiles* tiles) {
    if (!texture.pixels || !target.pixels || r.u0 < 0 || r.v0 < 0 || r.u1 > texture.width ||
        r.v1 > texture.height)
        return 0;
    // One texel (plain colour): tinted once here rather than at every pixel.
    if (texture.width == 1 && texture.height == 1 && !(color == Color4B(255, 255, 255, 255))) {
        std::uint32_t t;
        std::memcpy(&t, texture.pixels, 4);
        std::uint32_t tinted = scaled(t >> 24, color.a) << 24 |
                               scaled((t >> 16) & 255, color.r) << 16 |
                               scaled((t >> 8) & 255, color.g) << 8 | scaled(t & 255, color.b);
        const PixelBuffer one{reinterpret_cast<std::uint8_t*>(&tinted), 1, 1, 4, true};
        return copyRect(r, one, target, {255, 255, 255, 255}, blend, tiles);
    }
    // Opaque texels the copy leaves as they are; an opaque copy has no empty tiles to skip.
    const bool plain = blend != SpanBlend::Additive && color == Color4B(255, 255, 255, 255);
    if (blend == SpanBlend::Opaque) tiles = nullptr;
    const bool opaqueCopy = blend == SpanBlend::Opaque && plain;
    return withPut(color, blend, target, [&](const auto& put) {
        return copyRectWith(r, texture, target, tiles, plain, opaqueCopy, put);
    });
}

}  // namespace eng
