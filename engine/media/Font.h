// One TrueType face at one point size, opened through SDL_ttf: line metrics, glyph
// metrics with the face's kerning, and each glyph's coverage as 8-bit alpha. Labels lay
// out and draw text from these. SDL_ttf types stay out of this header.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

struct _TTF_Font;

namespace eng {

class Font : public Ref {
  public:
    struct GlyphMetrics {
        int minX = 0, maxX = 0, advance = 0;
    };
    // Coverage of one glyph as SDL_ttf draws it: `height` rows from the line's top (the
    // ascent line), starting `originX` pixels from the pen position.
    struct GlyphBitmap {
        int width = 0, height = 0, originX = 0;
        std::vector<std::uint8_t> alpha;
    };

    // Null when the file cannot be opened as a font at that size; the caller logs.
    static RefPtr<Font> open(const std::string& fullPath, int pointSize);
    // Takes ownership of an open face; open() is the usual way in.
    Font(std::string path, int pointSize, _TTF_Font* face);
    ~Font() override;

    const std::string& path() const { return path_; }
    int pointSize() const { return pointSize_; }
    // Pixels from the ascent line to the descent line, and the face's baseline spacing.
    int height() const;
    int lineSkip() const;
    int ascent() const;

    GlyphMetrics metrics(char32_t c) const;
    // The face's kerning between two neighbouring characters, in pixels.
    int kerning(char32_t previous, char32_t next) const;
    bool renderGlyph(char32_t c, GlyphBitmap& out) const;

  private:
    std::string path_;
    int pointSize_;
    _TTF_Font* face_;
};

}  // namespace eng
