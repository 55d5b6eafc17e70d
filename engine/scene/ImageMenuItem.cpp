/*
 * Turns file names or sprite frames into sprite nodes and hands them to the base item as its
 * normal, selected and disabled images. Both routes pass through a small helper that maps an
 * absent source to a null node, so a picture can be left out. The setters can follow create() in
 * any order, since each touches one image.
 */
#include "engine/scene/ImageMenuItem.h"

#include "engine/scene/Sprite.h"

namespace eng {

namespace {
RefPtr<Node> spriteFromFile(const std::string& file) {
    // Stops before Sprite::create is asked to load a file with no name.
    if (file.empty()) return nullptr;
    return RefPtr<Node>(Sprite::create(file));
}
RefPtr<Node> spriteFromFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) return nullptr;
    return RefPtr<Node>(Sprite::createWithSpriteFrame(std::move(frame)));
}
}  // namespace

RefPtr<ImageMenuItem> ImageMenuItem::create() {
    return make<ImageMenuItem>();
}

RefPtr<ImageMenuItem> ImageMenuItem::create(const std::string& normalFile,
                                            const std::string& selectedFile, Callback callback) {
    // The empty third name ends up as a null disabled image.
    return create(normalFile, selectedFile, std::string(), std::move(callback));
}

RefPtr<ImageMenuItem> ImageMenuItem::create(const std::string& normalFile,
                                            const std::string& selectedFile,
                                            const std::string& disabledFile, Callback callback) {
    auto item = make<ImageMenuItem>();
    item->setNormalImage(spriteFromFile(normalFile));
    item->setSelectedImage(spriteFromFile(selectedFile));
    item->setDisabledImage(spriteFromFile(disabledFile));
    item->setCallback(std::move(callback));
    return item;
}

void ImageMenuItem::setNormalSpriteFrame(RefPtr<SpriteFrame> frame) {
    setNormalImage(spriteFromFrame(std::move(frame)));
}

void ImageMenuItem::setSelectedSpriteFrame(RefPtr<SpriteFrame> frame) {
    setSelectedImage(spriteFromFrame(std::move(frame)));
}

void ImageMenuItem::setDisabledSpriteFrame(RefPtr<SpriteFrame> frame) {
    setDisabledImage(spriteFromFrame(std::move(frame)));
}

}  // namespace eng
