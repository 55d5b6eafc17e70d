/*
 * Default path behind beginQuads: vertices wait in pending_ until commitQuads, or the next
 * openRun, sends them through drawQuads.
 */
#include "engine/render/Renderer.h"

#include "engine/render/QuadShape.h"

namespace eng {

Vertex* Renderer::openRun(Texture* texture, int quadCount, BlendMode blend) {
    commitQuads();  // a caller that forgot: its quads still come before these
    pendingTexture_ = texture;
    pendingBlend_ = blend;
    pendingQuads_ = quadCount > 0 ? quadCount : 0;
    // May move the buffer, so a pointer from an earlier call must not be used after this.
    pending_.resize(std::size_t(pendingQuads_) * 4);
    return pending_.data();
}

void Renderer::awaitPixelsIfShown(Texture* texture, const Vertex* quads, int quadCount,
                                  Size output) {
    if (!texture || !texture->hasPendingPixels()) return;
    for (int i = 0; i < quadCount; ++i)
        if (!unseen(quads + std::size_t(i) * 4, output.width, output.height))
            return texture->awaitPixels();
}

void Renderer::drawPendingQuads() {
    const int quads = pendingQuads_;
    // Zeroed first, so a commitQuads reached from inside drawQuads finds nothing to send twice.
    pendingQuads_ = 0;
    drawQuads(pendingTexture_, pending_.data(), quads, pendingBlend_);
}

}  // namespace eng
