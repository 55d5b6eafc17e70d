// A menu item whose pictures are sprites made from image files or sprite frames. An empty
// file name gives no picture (and no log line); with no pictures at all the item draws
// nothing and keeps the content size it is given.
// Depends on scene/MenuItemSprite, scene/Sprite. Main thread only.
#pragma once

#include <string>

#include "engine/media/SpriteFrame.h"
#include "engine/scene/MenuItemSprite.h"

namespace eng {

class ImageMenuItem : public MenuItemSprite {
  public:
    static RefPtr<ImageMenuItem> create();
    static RefPtr<ImageMenuItem> create(const std::string& normalFile,
                                        const std::string& selectedFile,
                                        Callback callback = nullptr);
    static RefPtr<ImageMenuItem> create(const std::string& normalFile,
                                        const std::string& selectedFile,
                                        const std::string& disabledFile,
                                        Callback callback = nullptr);

    void setNormalSpriteFrame(RefPtr<SpriteFrame> frame);
    void setSelectedSpriteFrame(RefPtr<SpriteFrame> frame);
    void setDisabledSpriteFrame(RefPtr<SpriteFrame> frame);
};

}  // namespace eng
