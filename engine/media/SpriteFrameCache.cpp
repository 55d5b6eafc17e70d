/*
 * Stores frames in a map by name and tells an optional observer about each look-up by
 * getSpriteFrameByName, hit or miss.
 */
#include "engine/media/SpriteFrameCache.h"

namespace eng {

// addSpriteFramesWithFile is implemented with the atlas readers (PlistAtlas.cpp).

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) frames_[name] = std::move(frame);
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (observer_) observer_(name, it != frames_.end());
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // Were the record kept, loading the same plist again would return early and add no frames.
    loadedAtlases_.clear();
}

}  // namespace eng
