/*
 * Gives both button states the same picture, from the frame cache or from an image file, then
 * keeps a pointer to the selected image and applies the pressed look last, once pictures and
 * callback are in place.
 */
#include "MyMenuItem.h"

#include "PressedLook.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

MyMenuItem::MyMenuItem(const std::string& name, Callback callback, bool fromFrameCache) {
    if (fromFrameCache) {
        auto frame = eng::SpriteFrameCache::shared().getSpriteFrameByName(name);
        setNormalSpriteFrame(frame);
        setSelectedSpriteFrame(frame);
    } else {
        setNormalSpriteFrame(eng::Sprite::create(name)->getSpriteFrame());
        setSelectedSpriteFrame(eng::Sprite::create(name)->getSpriteFrame());
    }
    setCallback(std::move(callback));
    selectedPicture_ = getSelectedImage();
    PressedLook::apply(*this);
}

MyMenuItem::~MyMenuItem() {
    selectedPicture_ = nullptr;
}
