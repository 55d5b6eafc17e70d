/*
 * Looks up parts of the loaded skeleton by name with linear searches, where the first match wins
 * and an unknown name gives -1 or null.
 */
#include "engine/skeleton/SkeletonData.h"

namespace eng {

namespace {

template <class T>
int indexByName(const std::vector<T>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int(i);
    return -1;
}

}  // namespace

int SkeletonData::findBone(const std::string& name) const {
    return indexByName(bones, name);
}
int SkeletonData::findSlot(const std::string& name) const {
    return indexByName(slots, name);
}
int SkeletonData::findEvent(const std::string& name) const {
    return indexByName(events, name);
}

const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s->name() == name) return s.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    // The result points into the animations vector, so it is valid only while this data lives and
    // that vector is unchanged.
    int i = indexByName(animations, name);
    return i < 0 ? nullptr : &animations[std::size_t(i)];
}

}  // namespace eng
