// Textured quads drawn straight into 32-bit pixels, span by span, as SDL's software triangle
// fill draws their two triangles (0-1-2 and 0-2-3): the same pixels (vertices cut to whole
// pixels, pixel centres, the top-left rule), the same nearest texels (the exact barycentric
// value, cut to a whole texel) and the same blend arithmetic, but without the fill's
// coverage test of every pixel of the bounding box and without a temporary surface. A quad
// turned by its bones or by a sprite's rotation then costs about what a blended copy costs.
// Depends on render/Renderer (Vertex, BlendMode). Any thread (pure pixel work on what it is
// handed).
#pragma once

#include <cstdint>

#include "engine/render/AlphaTiles.h"
#include "engine/render/QuadShape.h"
#include "engine/render/Renderer.h"

namespace eng {

// 32-bit pixels with alpha in the high byte, then red, green, blue (SDL's ARGB8888; XRGB8888
// when alpha is false, whose high byte carries nothing).
struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // bytes from one row to the next
    bool alpha = true;
};

enum class SpanBlend : std::uint8_t { Opaque, Alpha, Additive };

inline SpanBlend spanBlend(BlendMode mode, bool withoutBlending) {
    if (withoutBlending) return SpanBlend::Opaque;
    return mode == BlendMode::Additive ? SpanBlend::Additive : SpanBlend::Alpha;
}

// Draws one quad of one colour (q[0].color; the caller checks the four agree) from texture
// into target, clipped to the target; tiles (may be null or empty) let texels of empty tiles
// go unread. Returns the pixels covered.
long copyQuadSpans(const Vertex* q, const PixelBuffer& texture, const PixelBuffer& target,
                   SpanBlend blend, const AlphaTiles* tiles = nullptr);

// An upright rectangle of texels onto whole pixels (see UprightRect), tinted by color,
// nearest texels where it is scaled; tiles (may be null or empty) say which 16x16 tiles of
// the texture hold nothing (left out) or only opaque texels (copied as they are where the
// copy would not change them). Returns the pixels written.
long copyRect(const UprightRect& r, const PixelBuffer& texture, const PixelBuffer& target,
              Color4B color, SpanBlend blend, const AlphaTiles* tiles);

}  // namespace eng
