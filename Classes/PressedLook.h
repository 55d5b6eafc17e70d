// The pressed look both image buttons share: the selected picture 10 % larger, anchored
// at its centre and placed at the item's centre. Depends on engine/scene. Main thread only.
#pragma once

namespace eng {
class MenuItemSprite;
}

class PressedLook {
  public:
    static constexpr float kScale = 1.1f;
    static void apply(eng::MenuItemSprite& item);
};
