/*
 * Keeps frame animations in one process-wide map; adding under a taken name replaces the earlier
 * entry, and adding null changes nothing.
 */
#include "engine/media/AnimationCache.h"

namespace eng {

AnimationCache& AnimationCache::shared() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(RefPtr<FrameAnimation> animation, const std::string& name) {
    if (animation) animations_[name] = std::move(animation);
}

RefPtr<FrameAnimation> AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

}  // namespace eng
