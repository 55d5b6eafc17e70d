/*
 * Turns styled text into an RGBA image in two steps. layout splits the text at newlines, wraps
 * each paragraph and gives glyphs a pen position and lines a top, with room added for outline and
 * shadow. rasterize gathers the glyphs' coverage into one mask, grows it for the outline, and
 * blends shadow, outline and text in that order. Both need the same font and style, since the
 * second draws into the room the first reserved.
 */
#include "engine/media/FontRasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Utf8.h"

namespace eng {

namespace {

struct Padding {
    int left = 0, right = 0, top = 0, bottom = 0;
};

Padding paddingOf(const TextStyle& s) {
    Padding p{s.outlineWidth, s.outlineWidth, s.outlineWidth, s.outlineWidth};
    if (s.shadow) {
        // A positive y offset points up. With outline 2 and offset (3, -4), left and top stay 2,
        // right becomes 5 and bottom 6.
        const int dx = int(std::lround(s.shadowOffset.x)), dy = int(std::lround(s.shadowOffset.y));
        p.left += std::max(0, -dx);
        p.right += std::max(0, dx);
        p.top += std::max(0, dy);  // a shadow above the text
        p.bottom += std::max(0, -dy);
    }
    return p;
}

// Pen positions of a run from 0; returns the run's width.
float placeRun(const Font& font, const std::u32string& run, float kerning,
               std::vector<TextLayout::Glyph>* out) {
    float x = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Kerning goes between neighbours, never before the first glyph. Advances 10 and 8 with
        // font kerning -1 and extra kerning 2 put the pens at 0 and 11 and make the run 19 wide.
        if (i > 0) x += float(font.kerning(run[i - 1], run[i])) + kerning;
        if (out) out->push_back({run[i], x});
        x += float(font.metrics(run[i]).advance);
    }
    return x;
}

std::size_t trimmedEnd(const std::u32string& s, std::size_t end) {
    while (end > 0 && s[end - 1] == U' ') --end;
    return end;
}

// Greedy wrapping: break after the last space that fits, else before the character that
// does not fit; spaces at a break are dropped.
std::vector<std::u32string> wrap(const Font& font, const std::u32string& paragraph, float maxWidth,
                                 float kerning) {
    if (maxWidth <= 0) return {paragraph};
    std::vector<std::u32string> lines;
    std::u32string rest = paragraph;
    while (true) {
        // An empty paragraph has width 0 and passes here, so a blank line in the text stays a
        // blank line.
        if (placeRun(font, rest, kerning, nullptr) <= maxWidth) {
            lines.push_back(rest);
            return lines;
        }
        std::size_t fit = 1;  // at least one character per line, so wrapping always ends
        while (fit < rest.size() &&
               placeRun(font, rest.substr(0, fit + 1), kerning, nullptr) <= maxWidth)
            ++fit;
        std::size_t cut = fit;
        // If "ab c" fits but "ab cd" does not, fit is 4 and falls on the d, so the cut moves back
        // to the space at 2: the line is "ab" and "cd" remains. A space with nothing but spaces
        // before it is no use as a break. When a single character is too wide, fit equals the size
        // and rest[fit] reads the string's terminating null.
        if (rest[fit] != U' ') {
            std::size_t space = rest.rfind(U' ', fit);
            if (space != std::u32string::npos && trimmedEnd(rest, space) > 0) cut = space;
        }
        // A piece made of spaces alone would trim to nothing, so it is kept whole.
        lines.push_back(rest.substr(0, trimmedEnd(rest, cut) ? trimmedEnd(rest, cut) : cut));
        std::size_t next = cut;
        while (next < rest.size() && rest[next] == U' ') ++next;
        rest = rest.substr(next);
        if (rest.empty()) return lines;
    }
}

// Straight-alpha "over" of colour c with coverage a onto one RGBA pixel.
void blendOver(std::uint8_t* dst, Color4B c, float coverage) {
    const float sa = coverage * (c.a / 255.f);
    // Beyond this point oa is at least sa and so above 0, which the division in mix needs.
    if (sa <= 0) return;
    const float da = dst[3] / 255.f;
    const float oa = sa + da * (1 - sa);
    // Colours are weighted by alpha: half coverage of an opaque colour on a clear pixel gives that
    // very colour with alpha 128, and the clear pixel's own colour has no weight.
    auto mix = [&](std::uint8_t s, std::uint8_t d) {
        return std::uint8_t(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    dst[0] = mix(c.r, dst[0]);
    dst[1] = mix(c.g, dst[1]);
    dst[2] = mix(c.b, dst[2]);
    dst[3] = std::uint8_t(std::lround(oa * 255));
}

// Each pixel takes the strongest coverage within `radius` of it: the outline's shape.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t>& mask, int w, int h, int radius) {
    std::vector<std::uint8_t> out(mask.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t m = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    // The extra radius rounds the disc outwards: radius 1 allows a squared
                    // distance of 2, so diagonal neighbours count; radius 2 allows 6, which takes
                    // in (2, 1) but not (2, 2).
                    if (xx < 0 || xx >= w || dx * dx + dy * dy > radius * radius + radius) continue;
                    m = std::max(m, mask[std::size_t(yy) * w + xx]);
                }
            }
            out[std::size_t(y) * w + x] = m;
        }
    return out;
}

}  // namespace

TextLayout FontRasterizer::layout(const Font& font, const std::string& utf8,
                                  const TextStyle& style) {
    TextLayout result;
    const std::u32string text = utf8::decodeAll(utf8);
    if (text.empty()) return result;

    std::vector<std::u32string> lines;
    std::size_t start = 0;
    // The comparison includes size(), so text ending in a newline gets an empty last line: "a\n"
    // gives "a" and "".
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        for (auto& l : wrap(font, text.substr(start, end - start), style.dimensions.width,
                            style.additionalKerning))
            lines.push_back(std::move(l));
        start = end + 1;
    }

    const Padding pad = paddingOf(style);
    const float lineHeight = style.lineHeight > 0 ? style.lineHeight : float(font.lineSkip());
    float boxWidth = 0;
    for (const auto& l : lines) {
        TextLayout::Line line;
        line.width = placeRun(font, l, style.additionalKerning, &line.glyphs);
        boxWidth = std::max(boxWidth, line.width);
        result.lines.push_back(std::move(line));
    }
    if (style.dimensions.width > 0) boxWidth = style.dimensions.width;
    const float textHeight = float(lines.size() - 1) * lineHeight + float(font.height());
    const float boxHeight = style.dimensions.height > 0 ? style.dimensions.height : textHeight;
    const float spare = boxHeight - textHeight;
    const float top = style.vAlign == TextVAlign::Top      ? 0
                      : style.vAlign == TextVAlign::Center ? spare / 2
                                                           : spare;

    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        auto& line = result.lines[i];
        // Negative when one character is wider than the fixed width; the glyph may then overhang,
        // and rasterize drops pixels outside the image.
        const float free = boxWidth - line.width;
        const float left = style.hAlign == TextHAlign::Left     ? 0
                           : style.hAlign == TextHAlign::Center ? std::floor(free / 2)
                                                                : free;
        for (auto& g : line.glyphs) g.x += float(pad.left) + left;
        line.top = float(pad.top) + top + float(i) * lineHeight;
    }
    // Rounded up so that a fractional width does not lose its last column.
    result.width = int(std::ceil(boxWidth)) + pad.left + pad.right;
    result.height = int(std::ceil(boxHeight)) + pad.top + pad.bottom;
    return result;
}

TextImage FontRasterizer::rasterize(const Font& font, const TextLayout& layout,
                                    const TextStyle& style) {
    TextImage image;
    image.width = layout.width;
    image.height = layout.height;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    if (pixels == 0) return image;
    // Clear pixels carry the outermost layer's colour, so linear sampling at the edges
    // blends towards that colour rather than towards black.
    const Color4B edge = style.shadow             ? style.shadowColor
                         : style.outlineWidth > 0 ? style.outlineColor
                                                  : style.textColor;
    image.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.rgba[i * 4] = edge.r;
        image.rgba[i * 4 + 1] = edge.g;
        image.rgba[i * 4 + 2] = edge.b;
        image.rgba[i * 4 + 3] = 0;
    }

    std::vector<std::uint8_t> fill(pixels, 0);
    Font::GlyphBitmap glyph;
    for (const auto& line : layout.lines) {
        for (const auto& g : line.glyphs) {
            if (g.c == U' ' || !font.renderGlyph(g.c, glyph)) continue;
            const int x0 = int(std::lround(g.x)) + glyph.originX, y0 = int(std::lround(line.top));
            for (int y = 0; y < glyph.height; ++y) {
                const int yy = y0 + y;
                if (yy < 0 || yy >= image.height) continue;
                for (int x = 0; x < glyph.width; ++x) {
                    const int xx = x0 + x;
                    if (xx < 0 || xx >= image.width) continue;
                    auto& m = fill[std::size_t(yy) * image.width + xx];
                    // Glyph boxes can overlap, for instance through kerning. Taking the larger
                    // coverage keeps the clear part of one glyph from erasing its neighbour.
                    m = std::max(m, glyph.alpha[std::size_t(y) * glyph.width + x]);
                }
            }
        }
    }

    std::vector<std::uint8_t> outline;
    if (style.outlineWidth > 0)
        outline = dilate(fill, image.width, image.height, style.outlineWidth);
    // With an outline, the shadow is cast by the outlined shape rather than by the bare text.
    const std::vector<std::uint8_t>& body = outline.empty() ? fill : outline;

    if (style.shadow) {
        // Image rows run downwards, so y is negated. With offset (3, -4), the pixel at (10, 10)
        // takes its shadow from (7, 6).
        const int dx = int(std::lround(style.shadowOffset.x)),
                  dy = -int(std::lround(style.shadowOffset.y));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
                const std::uint8_t a = body[std::size_t(sy) * image.width + sx];
                if (a)
                    blendOver(&image.rgba[(std::size_t(y) * image.width + x) * 4],
                              style.shadowColor, a / 255.f);
            }
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        // The outline mask also covers the area under the text, so the text's soft edges blend
        // into the outline colour.
        if (!outline.empty() && outline[i])
            blendOver(&image.rgba[i * 4], style.outlineColor, outline[i] / 255.f);
        if (fill[i]) blendOver(&image.rgba[i * 4], style.textColor, fill[i] / 255.f);
    }
    return image;
}

}  // namespace eng
