// The bands beside a picture kept in proportion: each side's outermost row or column of the
// drawn content (one pixel in), read back from the frame and stretched over the band (smoothly,
// since the copy is scaled), then dimmed a little so the band reads as the picture's surround.
#include <SDL.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"

namespace eng {

namespace {
constexpr Uint8 kBandDim = 40;  // of 255: darkening over the bands
}

void SdlRenderer::fillBands(const Rect& content) {
    flush();
    closeRun();
    if (!drawing_) return;
    const int width = int(outputWidth_), height = int(outputHeight_);
    const int x0 = std::clamp(int(std::ceil(content.minX())), 0, width);
    const int x1 = std::clamp(int(std::floor(content.maxX())), x0, width);
    const int y0 = std::clamp(int(std::ceil(content.minY())), 0, height);
    const int y1 = std::clamp(int(std::floor(content.maxY())), y0, height);
    if (x1 - x0 < 4 || y1 - y0 < 4) return;
    const SDL_Rect bands[4] = {{0, y0, x0, y1 - y0},
                               {x1, y0, width - x1, y1 - y0},
                               {0, 0, width, y0},
                               {0, y1, width, height - y1}};
    // A pixel inside: the triangle fill may leave the content's last row or column out.
    stretchEdge({x0 + 1, y0, 1, y1 - y0}, bands[0], bandColumn_);
    stretchEdge({x1 - 2, y0, 1, y1 - y0}, bands[1], bandColumn_);
    // Above and below, the whole width: the corners take the side bands' first rows.
    stretchEdge({0, y0 + 1, width, 1}, bands[2], bandRow_);
    stretchEdge({0, y1 - 2, width, 1}, bands[3], bandRow_);
    SDL_SetRenderDrawBlendMode(context_->renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(context_->renderer, 0, 0, 0, kBandDim);
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_RenderFillRect(context_->renderer, &band);
}

// The edge goes through one small texture per direction; SDL draws what is queued with a
// texture before that texture changes, so reusing it for both sides is safe.
void SdlRenderer::stretchEdge(const SDL_Rect& edge, const SDL_Rect& band,
                              RefPtr<SdlTexture>& texture) {
    if (band.w <= 0 || band.h <= 0) return;
    bandPixels_.resize(std::size_t(edge.w) * edge.h * 4);
    if (SDL_RenderReadPixels(context_->renderer, &edge, SDL_PIXELFORMAT_RGBA32, bandPixels_.data(),
                             edge.w * 4) != 0) {
        logWarning("SdlRenderer: cannot read the picture's edge: %s", SDL_GetError());
        return;
    }
    for (std::size_t i = 3; i < bandPixels_.size(); i += 4) bandPixels_[i] = 255;
    if (!texture || texture->width() != edge.w || texture->height() != edge.h) {
        texture = refCast<SdlTexture>(createTexture(edge.w, edge.h, bandPixels_.data()));
    } else {
        updateTexture(*texture, bandPixels_.data(), PixelOrder::RGBA, true, {});
    }
    if (!texture || !texture->handle()) return;
    SDL_SetTextureBlendMode(texture->handle(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture->handle(), 255, 255, 255);
    SDL_SetTextureAlphaMod(texture->handle(), 255);
    SDL_RenderCopy(context_->renderer, texture->handle(), nullptr, &band);
}

}  // namespace eng
