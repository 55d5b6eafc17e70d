/*
 * Keeps each texture listed in the shared context while it lives, so that a closing renderer can
 * find its handle.
 */
#include "engine/render/SdlTexture.h"

#include <SDL.h>

namespace eng {

SdlTexture::SdlTexture(int width, int height, SDL_Texture* handle,
                       std::shared_ptr<SdlRenderContext> context, bool opaque)
    : Texture(width, height), handle_(handle), context_(std::move(context)), opaque_(opaque) {
    context_->textures.insert(this);
}

SdlTexture::~SdlTexture() {
    context_->textures.erase(this);
    releaseHandle();
}

void SdlTexture::releaseHandle() {
    if (handle_) SDL_DestroyTexture(handle_);
    // Nulling makes a repeated call harmless.
    handle_ = nullptr;
}

}  // namespace eng
