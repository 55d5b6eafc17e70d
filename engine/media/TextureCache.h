// Pictures by path, each file decoded once (PNG and JPEG) and turned into a texture by
// the renderer that is set. Paths go through Files' search paths. With no renderer set
// textures still carry their sizes (headless tests without drawing).
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class TextureCache {
  public:
    static TextureCache& shared();

    void setRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }

    // Loads once and keeps it; null and one log line when missing or undecodable.
    RefPtr<Texture> addImage(const std::string& path);
    // Adds a texture made from straight-alpha RGBA8 pixels under a key of the caller's.
    RefPtr<Texture> addPixels(const std::string& key, int width, int height, const void* rgba);
    RefPtr<Texture> textureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    std::size_t textureCount() const { return textures_.size(); }

  private:
    Renderer* renderer_ = nullptr;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace eng
