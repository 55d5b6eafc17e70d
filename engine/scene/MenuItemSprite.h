// A menu item shown by pictures (any nodes, usually sprites): the normal one, the selected
// one while pressed, the disabled one while disabled (each falls back to the normal picture
// when absent). The content size is the normal picture's. Pictures are anchored at their
// bottom-left and sit at (0, 0) when set; subclasses may move or scale them afterwards
// (a pressed look 10 % larger around the centre, say).
// Depends on scene/MenuItem. Main thread only.
#pragma once

#include "engine/scene/MenuItem.h"

namespace eng {

class MenuItemSprite : public MenuItem {
  public:
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         RefPtr<Node> disabled, Callback callback = nullptr);

    void setNormalImage(RefPtr<Node> image);
    void setSelectedImage(RefPtr<Node> image);
    void setDisabledImage(RefPtr<Node> image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  private:
    void replaceImage(RefPtr<Node>& slot, RefPtr<Node> image);
    void updateImagesVisibility();

    RefPtr<Node> normal_;
    RefPtr<Node> selected_;
    RefPtr<Node> disabled_;
};

}  // namespace eng
