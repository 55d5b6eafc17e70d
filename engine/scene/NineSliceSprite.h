// A picture drawn at any size in nine pieces: the corners keep their size, the edges
// stretch along one axis and the centre along both. Made from a whole picture (or a
// sprite frame), its stretchable centre is the middle third in each direction unless set.
// Content size is the size drawn (setPreferredSize). Depends on scene/Node, media/.
// Main thread only.
#pragma once

#include <string>

#include "engine/media/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

class NineSliceSprite : public Node {
  public:
    // A missing picture gives an empty node (and the texture cache's log line).
    static RefPtr<NineSliceSprite> create(const std::string& file);
    static RefPtr<NineSliceSprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    NineSliceSprite();

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The picture's own size (the content size until a preferred size is set).
    Size getOriginalSize() const;
    // The stretchable centre in picture pixels, measured from the picture's top-left.
    void setCapInsets(const Rect& centre) { centre_ = centre; }
    const Rect& getCapInsets() const { return centre_; }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void draw(Renderer& renderer, const Affine& toPixels) override;

  private:
    void setFrame(RefPtr<SpriteFrame> frame);

    RefPtr<SpriteFrame> frame_;
    Rect centre_;
};

}  // namespace eng
