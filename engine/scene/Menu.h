// A layer of menu items that handles their touches: a finger that goes down on an enabled,
// visible item claims the touch (nothing further back sees it); the item shows its pressed
// look while the finger is on it and loses it when the finger leaves; lifting the finger on
// that same item activates it, lifting it anywhere else does nothing. Opacity and colour
// cascade to the items. Placed, like the design area, by its bottom-left corner (at the
// design centre until moved). Depends on scene/Layer, scene/MenuItem. Main thread only.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace eng {

class Menu : public Layer {
  public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    Menu();

    void addItem(RefPtr<MenuItem> item) { addChild(std::move(item)); }
    // A disabled menu ignores touches (its items keep their own state).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Lays the items out in a column / row centred on the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    // The front-most enabled, visible item under a design point, or null.
    MenuItem* itemForPoint(Vec2 worldPoint);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

  private:
    std::vector<MenuItem*> items() const;
    void releasePressed();

    bool enabled_ = true;
    RefPtr<MenuItem> pressed_;  // the item the finger went down on
    int touchId_ = -1;
};

}  // namespace eng
