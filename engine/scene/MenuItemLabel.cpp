/*
 * Wraps one label node as its child, taking its size from it and showing presses by scale and the
 * disabled state by colour.
 */
#include "engine/scene/MenuItemLabel.h"

namespace eng {

RefPtr<MenuItemLabel> MenuItemLabel::create(RefPtr<Node> label, Callback callback) {
    auto item = make<MenuItemLabel>();
    item->setLabel(std::move(label));
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemLabel::setLabel(RefPtr<Node> label) {
    if (label_) removeChild(label_, true);
    label_ = std::move(label);
    if (!label_) {
        setContentSize({});
        return;
    }
    label_->setAnchorPoint({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    // Remembered here so that enabling the item again can restore it.
    normalColor_ = label_->getColor();
    setContentSize(label_->getContentSize());
}

void MenuItemLabel::selected() {
    if (!isEnabled()) return;
    // Saved on the first press only: a repeated call would store the enlarged scale, and 1.2 would
    // become 1.44.
    if (!isSelected()) normalScale_ = getScaleX();
    MenuItem::selected();
    setScale(normalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!isSelected()) return;
    MenuItem::unselected();
    setScale(normalScale_);
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    MenuItem::setEnabled(enabled);
    if (label_) label_->setColor(enabled ? normalColor_ : disabledColor_);
}

}  // namespace eng
