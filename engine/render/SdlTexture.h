// A texture of the SDL2 backend. Caches may keep textures after their renderer is gone,
// so each holds the shared render context: the renderer destroys every live SDL texture
// when it closes, and a texture released later has nothing left to free.
// Main thread only.
#pragma once

#include <memory>
#include <unordered_set>

#include "engine/render/AlphaTiles.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class SdlTexture;

struct SdlRenderContext {
    SDL_Renderer* renderer = nullptr;  // null once the renderer has closed
    std::unordered_set<SdlTexture*> textures;
};

class SdlTexture : public Texture {
  public:
    // opaque: every pixel has alpha 255 (lets the backend skip blending where it can).
    SdlTexture(int width, int height, SDL_Texture* handle,
               std::shared_ptr<SdlRenderContext> context, bool opaque = false);
    ~SdlTexture() override;

    // Null until the texture has pixels, and once its renderer has closed.
    SDL_Texture* handle() const { return handle_; }
    void setHandle(SDL_Texture* handle) { handle_ = handle; }
    bool belongsTo(const SdlRenderContext* context) const {
        return context == context_.get() && context->renderer;
    }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // What each tile holds; empty when not known (small or opaque pictures).
    const AlphaTiles& tiles() const { return tiles_; }
    void setTiles(AlphaTiles tiles) { tiles_ = std::move(tiles); }
    // Called by the renderer as it closes.
    void releaseHandle();

  private:
    SDL_Texture* handle_;
    std::shared_ptr<SdlRenderContext> context_;
    bool opaque_;
    AlphaTiles tiles_;
};

}  // namespace eng
