// Lays out and draws UTF-8 text with a Font: line breaks, wrapping at a fixed width,
// alignment, extra letter spacing, line height, outline and drop shadow. The result is a
// straight-alpha RGBA8 picture whose size is the text's content size (outline and shadow
// included). Depends on Font only. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/media/Font.h"

namespace eng {

enum class TextHAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Center, Bottom };

struct TextStyle {
    Color4B textColor{255, 255, 255, 255};
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    // Width > 0 wraps lines at that width; height > 0 fixes the height (else it follows the
    // text). Zero: one line per '\n', as wide as the longest.
    Size dimensions;
    int outlineWidth = 0;  // pixels around every glyph; 0 = none
    Color4B outlineColor{0, 0, 0, 255};
    bool shadow = false;
    Color4B shadowColor{0, 0, 0, 255};
    Vec2 shadowOffset{2, -2};     // y up, like the scene
    float additionalKerning = 0;  // added between neighbouring characters
    float lineHeight = 0;         // baseline to baseline; 0 = the face's own
};

struct TextLayout {
    struct Glyph {
        char32_t c;
        float x;  // pen position from the left of the picture
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
        float top = 0;  // from the top of the picture
    };
    std::vector<Line> lines;
    int width = 0, height = 0;  // the picture, padding for outline and shadow included
};

struct TextImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top first
};

class FontRasterizer {
  public:
    static TextLayout layout(const Font& font, const std::string& utf8, const TextStyle& style);
    static TextImage rasterize(const Font& font, const TextLayout& layout, const TextStyle& style);
};

}  // namespace eng
