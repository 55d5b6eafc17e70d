/*
 * Counts and quads gather in current_ and quads_ from beginFrame on, and endFrame publishes them,
 * so readers see the last finished frame while the next one builds.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

void NullRenderer::beginFrame(Color4B) {
    current_ = {};
    // Makes the first drawQuads count a new call, whatever lastTexture_ still holds from the
    // previous frame.
    batchOpen_ = false;
    quads_.clear();
}

void NullRenderer::drawQuads(Texture* texture, const Vertex* vertices, int quadCount,
                             BlendMode blend) {
    if (quadCount <= 0) return;
    awaitPixelsIfShown(texture, vertices, quadCount, outputSize());
    // With 2000 quads in the run, 100 more start a second call (2100 > 2048); one call bringing
    // 5000 still counts once.
    if (!batchOpen_ || texture != lastTexture_ || blend != lastBlend_ ||
        runQuads_ + quadCount > kMaxQuadsPerDraw) {
        ++current_.drawCalls;
        lastTexture_ = texture;
        lastBlend_ = blend;
        batchOpen_ = true;
        runQuads_ = 0;
    }
    runQuads_ += quadCount;
    current_.quads += quadCount;
    if (!recording_) return;
    for (int i = 0; i < quadCount; ++i) {
        Quad q{texture, blend, {}};
        std::copy(vertices + 4 * i, vertices + 4 * i + 4, q.vertices);
        quads_.push_back(q);
    }
}

void NullRenderer::endFrame() {
    lastStats_ = current_;
    // After a frame without recording quads_ is empty, so the swap also drops an older recording.
    lastQuads_.swap(quads_);
    quads_.clear();
    ++frames_;
}

bool NullRenderer::updateTexture(Texture&, const void*, PixelOrder, bool, AlphaTiles) {
    return true;
}

RefPtr<Texture> NullRenderer::createTexture(int width, int height, const void*) {
    if (width <= 0 || height <= 0) return nullptr;
    return make<Texture>(width, height);
}

bool NullRenderer::saveScreenshot(const std::string& path) {
    logWarning("NullRenderer: no pixels to save as %s", path.c_str());
    return false;
}

}  // namespace eng
