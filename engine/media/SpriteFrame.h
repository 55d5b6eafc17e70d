// One picture inside a texture: the region a sprite draws. Rectangles are in texture
// pixels; `rect` is the frame's size as shown (unrotated), stored in the texture turned
// 90 degrees clockwise when `rotated`. `offset` is the trimmed image's centre relative to
// the untrimmed picture's centre (y up) and `originalSize` the untrimmed size.
// Main thread only.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
  public:
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture, Rect rect, bool rotated = false,
                                      Vec2 offset = {}, Size originalSize = {}) {
        auto f = make<SpriteFrame>();
        f->texture = std::move(texture);
        f->rect = rect;
        f->rotated = rotated;
        f->offset = offset;
        f->originalSize =
            (originalSize.width > 0 || originalSize.height > 0) ? originalSize : rect.size;
        return f;
    }
    // The whole texture as one frame.
    static RefPtr<SpriteFrame> createWithTexture(RefPtr<Texture> texture) {
        Rect r(0, 0, texture ? float(texture->width()) : 0.f,
               texture ? float(texture->height()) : 0.f);
        return create(std::move(texture), r);
    }

    RefPtr<Texture> texture;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

}  // namespace eng
