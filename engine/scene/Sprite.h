// A picture node: a rectangle of a texture (or a sprite frame, possibly trimmed and stored
// rotated in its atlas) drawn over its content size, which is the frame's untrimmed size.
// Colour and opacity tint the picture; it can be mirrored in x and y. A missing file or
// frame gives an empty sprite (no texture, content size 0) and one log line.
// Depends on scene/Node, media/ (SpriteFrame, SpriteFrameCache, TextureCache), render/.
// Main thread only.
#pragma once

#include <string>

#include "engine/media/SpriteFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
  public:
    static RefPtr<Sprite> create();
    // Through TextureCache::shared().addImage.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture, const Rect& rect,
                                            bool rotated = false);
    static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    // Through SpriteFrameCache::shared().
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    Sprite();

    // The whole texture (null: empty sprite).
    void setTexture(RefPtr<Texture> texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    bool hasTexture() const { return texture_ != nullptr; }

    // A rectangle of the texture in pixels, its shown (unrotated) size; the content size
    // becomes untrimmedSize (rect's size when omitted).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame shown (made from the texture and rectangle when not set from a frame).
    RefPtr<SpriteFrame> getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    BlendMode getBlendMode() const { return blend_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    // Where the picture's rectangle sits in the content (trimmed frames are smaller).
    Rect getQuadRect() const {
        const Size& content = getContentSize();
        const Vec2 offset = frameOffset();
        float x = (content.width - rect_.size.width) / 2 + offset.x;
        float y = (content.height - rect_.size.height) / 2 + offset.y;
        if (flipX_) x = content.width - x - rect_.size.width;
        if (flipY_) y = content.height - y - rect_.size.height;
        return Rect(x, y, rect_.size.width, rect_.size.height);
    }

    void draw(Renderer& renderer, const Affine& toPixels) override;

  private:
    // A trimmed frame's centre relative to its untrimmed centre, y up.
    Vec2 frameOffset() const { return frame_ ? frame_->offset : Vec2(); }

    // The one-byte fields first: they fit in the end of the node's last eight bytes.
    bool rotated_ = false;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    Rect rect_;
    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;  // set when shown from a frame
};

}  // namespace eng
