/*
 * Keeps loaded skeleton data under its two resolved file paths. On a hit, load refreshes the atlas
 * pictures and returns the shared entry. On a miss it reads the atlas first, because the skeleton
 * reader is given it, and stores the data only if both succeed.
 */
#include "engine/skeleton/SkeletonDataCache.h"

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/skeleton/SkeletonJson.h"

namespace eng {

SkeletonDataCache& SkeletonDataCache::shared() {
    static SkeletonDataCache cache;
    return cache;
}

RefPtr<SkeletonData> SkeletonDataCache::load(const std::string& skeletonPath,
                                             const std::string& atlasPath,
                                             const AtlasTextureLoader& loader) {
    const Files& files = Files::shared();
    const std::string json = files.fullPathForFilename(skeletonPath);
    const std::string atlasFile = files.fullPathForFilename(atlasPath);
    if (json.empty() || atlasFile.empty()) {
        // If both files are missing, only the skeleton is named.
        logWarning("Skeleton: missing %s", (json.empty() ? skeletonPath : atlasPath).c_str());
        return nullptr;
    }
    auto key = std::make_pair(json, atlasFile);
    if (auto it = entries_.find(key); it != entries_.end()) {
        if (it->second->atlas) it->second->atlas->reloadTextures(loader);
        return it->second;
    }
    RefPtr<Atlas> atlas = Atlas::load(atlasFile, loader);
    if (!atlas) return nullptr;
    RefPtr<SkeletonData> data = SkeletonJson::load(json, atlas);
    if (data) entries_.emplace(std::move(key), data);
    return data;
}

void SkeletonDataCache::clear() {
    // Drops only the cache's own references; data still held elsewhere lives on, and the next load
    // builds a separate copy.
    entries_.clear();
}

}  // namespace eng
