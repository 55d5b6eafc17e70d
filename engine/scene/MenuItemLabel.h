// A menu item showing a label (any node): pressed, it grows to 1.2 times its scale around its
// centre; disabled, the label turns grey. The content size is the label's.
// Depends on scene/MenuItem. Main thread only.
#pragma once

#include "engine/base/Color.h"
#include "engine/scene/MenuItem.h"

namespace eng {

class MenuItemLabel : public MenuItem {
  public:
    static RefPtr<MenuItemLabel> create(RefPtr<Node> label, Callback callback = nullptr);

    void setLabel(RefPtr<Node> label);
    Node* getLabel() const { return label_.get(); }
    void setDisabledColor(Color3B color) { disabledColor_ = color; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  private:
    RefPtr<Node> label_;
    float normalScale_ = 1;
    Color3B normalColor_;
    Color3B disabledColor_{126, 126, 126};
};

}  // namespace eng
