/*
 * Opens a font file through SDL_ttf, which is started by the first open, and answers questions
 * about metrics and draws glyphs from that face. A Font owns its face from construction until its
 * destructor closes it.
 */
#include "engine/media/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace eng {

namespace {

bool ensureTtf() {
    // Evaluated once; a failed start is remembered, so later opens return null without trying
    // again.
    static const bool ready = TTF_WasInit() > 0 || TTF_Init() == 0;
    return ready;
}

}  // namespace

RefPtr<Font> Font::open(const std::string& fullPath, int pointSize) {
    if (!ensureTtf() || pointSize <= 0) return nullptr;
    TTF_Font* face = TTF_OpenFont(fullPath.c_str(), pointSize);
    if (!face) return nullptr;
    return make<Font>(fullPath, pointSize, face);
}

Font::Font(std::string path, int pointSize, _TTF_Font* face)
    : path_(std::move(path)), pointSize_(pointSize), face_(face) {}

Font::~Font() {
    TTF_CloseFont(face_);
}

int Font::height() const {
    return TTF_FontHeight(face_);
}
int Font::lineSkip() const {
    return TTF_FontLineSkip(face_);
}
int Font::ascent() const {
    return TTF_FontAscent(face_);
}

Font::GlyphMetrics Font::metrics(char32_t c) const {
    GlyphMetrics m;
    int minY = 0, maxY = 0;
    // On failure the result is all zeros, whatever the call may have stored in m.
    if (TTF_GlyphMetrics32(face_, Uint32(c), &m.minX, &m.maxX, &minY, &maxY, &m.advance) != 0)
        return {};
    return m;
}

int Font::kerning(char32_t previous, char32_t next) const {
    return TTF_GetFontKerningSizeGlyphs32(face_, Uint32(previous), Uint32(next));
}

bool Font::renderGlyph(char32_t c, GlyphBitmap& out) const {
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(face_, Uint32(c), SDL_Color{255, 255, 255, 255});
    if (!glyph) return false;
    // RGBA32 means red, green, blue, alpha in memory order on any machine, which puts the coverage
    // at byte 3 of each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyph);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    // A one-glyph surface starts at the glyph's left bearing when that reaches left of the pen.
    out.originX = std::min(0, metrics(c).minX);
    out.alpha.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows are pitch bytes apart, which may be more than width * 4.
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch;
        for (int x = 0; x < out.width; ++x)
            out.alpha[std::size_t(y) * out.width + x] = row[x * 4 + 3];
    }
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace eng
