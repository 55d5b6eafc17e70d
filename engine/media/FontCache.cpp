/*
 * Turns a file name and size into a shared face: Files resolves the name, the map is searched, and
 * a miss opens the font and stores it.
 */
#include "engine/media/FontCache.h"

#include "engine/base/Log.h"
#include "engine/media/Files.h"

namespace eng {

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

RefPtr<Font> FontCache::font(const std::string& file, int pointSize) {
    const std::string full = Files::shared().fullPathForFilename(file);
    if (full.empty()) {
        logWarning("FontCache: missing font %s", file.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so two names for one file share a face.
    auto key = std::make_pair(full, pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    RefPtr<Font> f = Font::open(full, pointSize);
    if (!f) {
        logWarning("FontCache: cannot open font %s at size %d", full.c_str(), pointSize);
        return nullptr;
    }
    fonts_[key] = f;
    return f;
}

void FontCache::removeAllFonts() {
    fonts_.clear();
}

}  // namespace eng
