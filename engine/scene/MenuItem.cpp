/*
 * Keeps a menu item's callback and its enabled and pressed flags, runs the callback on activation
 * and tests points against the content rectangle.
 */
#include "engine/scene/MenuItem.h"

namespace eng {

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    auto item = make<MenuItem>();
    item->setCallback(std::move(callback));
    return item;
}

RefPtr<MenuItem> MenuItem::create(Size contentSize, Callback callback) {
    auto item = create(std::move(callback));
    item->setContentSize(contentSize);
    return item;
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Without this reference, a callback that removes the item could destroy it mid-call.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;  // the callback may replace itself
    callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

bool MenuItem::containsWorldPoint(Vec2 worldPoint) const {
    // Testing in local space makes the hit area follow the item's rotation and scale.
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(worldPoint));
}

}  // namespace eng
