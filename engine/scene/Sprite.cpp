/*
 * Keeps a texture, a pixel rectangle and an optional frame in step, and draws them as one tinted
 * quad. The factories start from an empty sprite and go through the setters, which all end in the
 * three-argument setTextureRect, where the content size is set. Drawing reads that state afresh
 * each time, so changes show in the next frame drawn.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/TexturedQuad.h"

namespace eng {

RefPtr<Sprite> Sprite::create() {
    return make<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto s = make<Sprite>();
    s->setTexture(file);
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    auto s = make<Sprite>();
    s->setTexture(file);
    // After a failed load the sprite keeps the empty rectangle setTexture gave it, so its content
    // size stays 0.
    if (s->texture_) s->setTextureRect(rect);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture) {
    auto s = make<Sprite>();
    s->setTexture(std::move(texture));
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture, const Rect& rect, bool rotated) {
    auto s = make<Sprite>();
    s->setTexture(std::move(texture));
    if (s->texture_) s->setTextureRect(rect, rotated, rect.size);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    auto s = make<Sprite>();
    s->setSpriteFrame(std::move(frame));
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    auto s = make<Sprite>();
    s->setSpriteFrame(name);
    return s;
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

void Sprite::setTexture(RefPtr<Texture> texture) {
    texture_ = std::move(texture);
    // Dropping the frame also brings frameOffset back to zero, so a trimmed frame's shift doesn't
    // carry over to a whole texture.
    frame_ = nullptr;
    const Size size = texture_ ? Size(float(texture_->width()), float(texture_->height())) : Size();
    setTextureRect(Rect({0, 0}, size), false, size);
}

void Sprite::setTexture(const std::string& file) {
    // The texture cache writes the one log line for a missing or broken file.
    setTexture(file.empty() ? nullptr : TextureCache::shared().addImage(file));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        // A typed null is needed: a bare nullptr would fit both the texture and the file name
        // overload.
        setTexture(RefPtr<Texture>());
        return;
    }
    texture_ = frame->texture;
    setTextureRect(frame->rect, frame->rotated, frame->originalSize);
    // Moved last, because the lines above still read from frame.
    frame_ = std::move(frame);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) logWarning("Sprite: no sprite frame named %s", frameName.c_str());
    // A null frame is passed on as well, which empties the sprite rather than leaving the old
    // picture.
    setSpriteFrame(std::move(frame));
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (frame_) return frame_;
    // Built anew on each call and not stored.
    return SpriteFrame::create(texture_, rect_, rotated_, frameOffset(), getContentSize());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame) return false;
    // Compares contents, not frame pointers, so a separately made frame with the same texture,
    // rectangle, rotation and offset counts as displayed.
    return frame->texture.get() == texture_.get() && frame->rect == rect_ &&
           frame->rotated == rotated_ && frame->offset == frameOffset();
}

void Sprite::draw(Renderer& renderer, const Affine& toPixels) {
    Texture* texture = texture_.get();
    if (!texture || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    UvRect uv = UvRect::fromPixels(*texture, rect_, rotated_);
    // These flips mirror the pixels, while getQuadRect mirrors the placement: a 60 wide picture at
    // x = 30 in 100 wide content moves to 100 - 30 - 60 = 10.
    uv.flipX = flipX_;
    uv.flipY = flipY_;
    Vertex* out = renderer.beginQuads(texture, 1, blend_);
    // Fills the four vertices reserved by beginQuads in place, before commitQuads.
    TexturedQuad::write(out, getQuadRect(), toPixels, uv, getDisplayedColor4B());
    renderer.commitQuads();
}

}  // namespace eng
