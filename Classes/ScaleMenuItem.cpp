/*
 * Probes the file with a throwaway sprite, then gives the item two separate sprites of it, one per
 * state; a failed probe returns before images and callback are set.
 */
#include "ScaleMenuItem.h"

#include "PressedLook.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

ScaleMenuItem::ScaleMenuItem(const std::string& imageFile, Callback callback) {
    if (!eng::Sprite::create(imageFile)->hasTexture()) {
        eng::log("____ %s, IMAGE IS NOT CONSIST :: %s", "ScaleMenuItem", imageFile.c_str());
        return;
    }
    setNormalImage(eng::Sprite::create(imageFile));
    setSelectedImage(eng::Sprite::create(imageFile));
    setCallback(std::move(callback));
    // Comes last because it needs the selected image set above.
    PressedLook::apply(*this);
}
