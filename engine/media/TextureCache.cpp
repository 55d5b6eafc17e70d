#include "engine/media/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/media/Files.h"

namespace eng {

namespace {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top first, no padding
};

bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out) {
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)initialised;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return false;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return false;
    // RGBA32 is R, G, B, A bytes in memory on any byte order: the layout textures take.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < out.height; ++row)
        std::memcpy(out.rgba.data() + std::size_t(row) * out.width * 4,
                    src + std::size_t(row) * rgba->pitch, std::size_t(out.width) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

void TextureCache::setRenderer(Renderer* renderer) {
    // Textures belong to the renderer that made them; a new one cannot draw the old.
    if (renderer != renderer_) textures_.clear();
    renderer_ = renderer;
}

RefPtr<Texture> TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string full = Files::shared().fullPathForFilename(path);
    if (full.empty()) {
        logWarning("TextureCache: missing image %s", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(full); it != textures_.end()) return it->second;

    std::vector<std::uint8_t> bytes;
    DecodedImage image;
    if (!Files::shared().getContents(full, bytes) || !decodeImage(bytes, image)) {
        logWarning("TextureCache: cannot decode image %s", full.c_str());
        return nullptr;
    }
    RefPtr<Texture> texture =
        renderer_ ? renderer_->createTexture(image.width, image.height, image.rgba.data())
                  : make<Texture>(image.width, image.height);
    if (!texture) {
        logWarning("TextureCache: renderer refused image %s", full.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so two names of one file share one texture.
    textures_[full] = texture;
    return texture;
}

RefPtr<Texture> TextureCache::addPixels(const std::string& key, int width, int height,
                                        const void* rgba) {
    RefPtr<Texture> texture =
        renderer_ ? renderer_->createTexture(width, height, rgba) : make<Texture>(width, height);
    if (texture) textures_[key] = texture;
    return texture;
}

RefPtr<Texture> TextureCache::textureForKey(const std::string& path) const {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string full = Files::shared().fullPathForFilename(path);
    if (auto it = textures_.find(full); !full.empty() && it != textures_.end()) return it->second;
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (textures_.erase(path) > 0) return;
    std::string full = Files::shared().fullPathForFilename(path);
    if (!full.empty()) textures_.erase(full);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
