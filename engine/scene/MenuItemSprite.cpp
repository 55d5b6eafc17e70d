/*
 * Holds up to three picture nodes as children and shows one at a time. Setters swap a picture
 * through a shared helper, while state changes go to the base class first; both then recompute
 * which picture is visible from the flags.
 */
#include "engine/scene/MenuItemSprite.h"

namespace eng {

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              Callback callback) {
    return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
}

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              RefPtr<Node> disabled, Callback callback) {
    auto item = make<MenuItemSprite>();
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, RefPtr<Node> image) {
    // Setting the same node again must not remove it, since that would also clean up its actions
    // and timers.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = std::move(image);
    if (slot) {
        slot->setAnchorPoint({0, 0});
        addChild(slot);
    }
    // A new picture may be visible on arrival, so the choice is made again after each swap.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(RefPtr<Node> image) {
    replaceImage(normal_, std::move(image));
    setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(RefPtr<Node> image) {
    replaceImage(selected_, std::move(image));
}
void MenuItemSprite::setDisabledImage(RefPtr<Node> image) {
    replaceImage(disabled_, std::move(image));
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// A disabled item never shows the selected picture, even if still pressed: without a disabled
// picture it falls back to the normal one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_.get();
    if (!isEnabled() && disabled_)
        shown = disabled_.get();
    else if (isEnabled() && isSelected() && selected_)
        shown = selected_.get();
    for (Node* n : {normal_.get(), selected_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

}  // namespace eng
