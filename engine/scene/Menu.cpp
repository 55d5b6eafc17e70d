/*
 * Follows one finger at a time from press to release. onTouchBegan() stores the item and the touch
 * id, later handlers ignore other ids, and an end, a cancel or onExit() clears both. Hit testing
 * is repeated on moves and at the end, so an item hidden or disabled meanwhile no longer counts as
 * under the finger.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/scene/SceneManager.h"

namespace eng {

RefPtr<Menu> Menu::create() {
    return make<Menu>();
}

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    return createWithArray(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    auto menu = make<Menu>();
    for (auto& item : items)
        if (item) menu->addChild(item);
    return menu;
}

Menu::Menu() {
    const Size win = SceneManager::shared().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setTouchEnabled(true);  // swallowing, as layers are by default
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (auto& c : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(c.get())) out.push_back(item);
    return out;
}

MenuItem* Menu::itemForPoint(Vec2 worldPoint) {
    // The backward walk meets the front-most item first only if the children are in order.
    sortAllChildren();
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (!enabled_ || pressed_) return false;
    // An item's own flag says nothing of its ancestors, so one hidden node anywhere above refuses
    // the touch.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForPoint(touch->getLocation());
    if (!item) return false;
    pressed_ = item;
    touchId_ = touch->getId();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!pressed_ || touch->getId() != touchId_) return;
    const bool over = itemForPoint(touch->getLocation()) == pressed_.get();
    if (over && !pressed_->isSelected()) pressed_->selected();
    if (!over && pressed_->isSelected()) pressed_->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!pressed_ || touch->getId() != touchId_) return;
    // activate() may lead to the menu or item being removed; these references keep both alive
    // until the method returns.
    RefPtr<Menu> keepMenu(this);
    RefPtr<MenuItem> item = std::move(pressed_);
    // Cleared before activate(), so an onExit() set off by it finds nothing left to release.
    pressed_ = nullptr;
    touchId_ = -1;
    const bool over = itemForPoint(touch->getLocation()) == item.get();
    item->unselected();
    if (over && enabled_) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() == touchId_) releasePressed();
}

void Menu::onExit() {
    // A press kept across an exit would make onTouchBegan() refuse new touches later.
    releasePressed();
    Layer::onExit();
}

void Menu::releasePressed() {
    RefPtr<MenuItem> item = std::move(pressed_);
    pressed_ = nullptr;
    touchId_ = -1;
    if (item && item->isSelected()) item->unselected();
}

void Menu::alignItemsVertically(float padding) {
    auto list = items();
    // Starting at -padding cancels the one gap too many. Heights 20 and 30 with padding 5 give 55,
    // so y starts at 27.5 and the items go to 17.5 and -12.5.
    float height = -padding;
    for (auto* i : list) height += i->getContentSize().height * i->getScaleY() + padding;
    float y = height / 2;
    for (auto* i : list) {
        const float h = i->getContentSize().height * i->getScaleY();
        i->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    auto list = items();
    // The same sum from left to right: widths 40 and 60 with padding 10 give 110, placing the
    // items at -35 and 25.
    float width = -padding;
    for (auto* i : list) width += i->getContentSize().width * i->getScaleX() + padding;
    float x = -width / 2;
    for (auto* i : list) {
        const float w = i->getContentSize().width * i->getScaleX();
        i->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

}  // namespace eng
