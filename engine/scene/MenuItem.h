// A pressable item of a Menu: an activation callback, enabled and selected (pressed) states
// with virtual hooks so subclasses change their look, and a hit area of its content size.
// Plain MenuItem draws nothing (an empty item of a given size, e.g. a touch shield).
// Opacity and colour cascade to its pictures. Depends on scene/Node. Main thread only.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace eng {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;

    static RefPtr<MenuItem> create(Callback callback = nullptr);
    static RefPtr<MenuItem> create(Size contentSize, Callback callback = nullptr);
    MenuItem();

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(callback_); }

    // Calls the callback with this item (when enabled). The item stays alive during the call
    // even if the callback removes it (or its menu, or its scene).
    virtual void activate();
    // The pressed look on / off.
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // Whether a point in world (design) space lies on the item's content.
    bool containsWorldPoint(Vec2 worldPoint) const;
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace eng
