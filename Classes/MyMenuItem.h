// An image button from one picture (an image file, or a frame of the sprite-frame cache)
// that shows the same picture 10 % larger around its centre while pressed. Made with
// eng::make<MyMenuItem>(...) and added to an engine menu.
// Depends on engine/scene (image menu item, sprites). Main thread only.
#pragma once

#include <string>

#include "engine/scene/ImageMenuItem.h"

class MyMenuItem : public eng::ImageMenuItem {
  public:
    // fromFrameCache: `name` is a sprite-frame name (its atlas loaded already) and the file
    // system is not read; otherwise an image file path.
    MyMenuItem(const std::string& name, Callback callback, bool fromFrameCache);
    ~MyMenuItem() override;

    // The pressed-state picture (owned by the item).
    eng::Node* getSelectedPicture() const { return selectedPicture_; }

  private:
    eng::Node* selectedPicture_ = nullptr;
};
