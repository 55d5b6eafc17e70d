// An image button from one image file that shows the same picture 10 % larger around its
// centre while pressed. A file that does not load gives one log line and an empty item
// that shows nothing and never fires. Made with eng::make<ScaleMenuItem>(...).
// Depends on engine/scene, engine/base/Log. Main thread only.
#pragma once

#include <string>

#include "MyMenuItem.h"

class ScaleMenuItem : public eng::ImageMenuItem {
  public:
    ScaleMenuItem(const std::string& imageFile, Callback callback);
    ~ScaleMenuItem() override = default;
};
