/*
 * Scales and centres an item's selected image; over an equally sized item 100 points wide it spans
 * -5 to 105.
 */
#include "PressedLook.h"

#include "engine/scene/MenuItemSprite.h"

void PressedLook::apply(eng::MenuItemSprite& item) {
    eng::Node* selected = item.getSelectedImage();
    if (!selected) return;
    const eng::Size size = item.getContentSize();
    selected->setScale(kScale);
    selected->setAnchorPoint({0.5f, 0.5f});
    selected->setPosition(size.width / 2, size.height / 2);
}
