#include "engine/scene/NineSliceSprite.h"

#include "engine/media/TextureCache.h"
#include "engine/scene/TexturedQuad.h"

namespace eng {

namespace {

// A piece of the frame's picture (pixels from its top-left, as shown) as texture
// coordinates; a rotated frame's piece sits turned clockwise in the texture too.
UvRect pieceUv(const SpriteFrame& f, float x0, float y0, float x1, float y1) {
    const Vec2 at = f.rotated ? Vec2(f.rect.minX() + f.rect.size.height - y1, f.rect.minY() + x0)
                              : Vec2(f.rect.minX() + x0, f.rect.minY() + y0);
    return UvRect::fromPixels(*f.texture, Rect(at, Size(x1 - x0, y1 - y0)), f.rotated);
}

// Splits [0, total] at two border widths, shrinking the borders alike when they do not fit.
void splitAxis(float total, float first, float last, float out[4]) {
    const float borders = first + last;
    if (borders > total && borders > 0) {
        first *= total / borders;
        last *= total / borders;
    }
    out[0] = 0;
    out[1] = first;
    out[2] = total - last;
    out[3] = total;
}

}  // namespace

RefPtr<NineSliceSprite> NineSliceSprite::create(const std::string& file) {
    auto s = make<NineSliceSprite>();
    if (RefPtr<Texture> t = TextureCache::shared().addImage(file))
        s->setFrame(SpriteFrame::createWithTexture(t));
    return s;
}

RefPtr<NineSliceSprite> NineSliceSprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    auto s = make<NineSliceSprite>();
    if (frame && frame->texture) s->setFrame(std::move(frame));
    return s;
}

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint({0.5f, 0.5f});
}

void NineSliceSprite::setFrame(RefPtr<SpriteFrame> frame) {
    frame_ = std::move(frame);
    const Size size = frame_->rect.size;
    centre_ = Rect(size.width / 3, size.height / 3, size.width / 3, size.height / 3);
    setContentSize(size);
}

Size NineSliceSprite::getOriginalSize() const {
    return frame_ ? frame_->rect.size : Size();
}

void NineSliceSprite::draw(Renderer& renderer, const Affine& toPixels) {
    if (!frame_) return;
    const Size pic = frame_->rect.size, size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Picture columns and rows (y down) and the node's (y up, so rows run bottom to top).
    const float px[4] = {0, centre_.minX(), centre_.maxX(), pic.width};
    const float py[4] = {0, centre_.minY(), centre_.maxY(), pic.height};
    float nx[4], ny[4];
    splitAxis(size.width, px[1], pic.width - px[2], nx);
    splitAxis(size.height, pic.height - py[2], py[1], ny);

    const Color4B color = getDisplayedColor4B();
    TexturedQuad quads[9];
    int count = 0;
    for (int row = 0; row < 3; ++row) {  // picture row, top first
        const int nodeRow = 2 - row;     // the same row in the node, bottom first
        for (int col = 0; col < 3; ++col) {
            const Rect local(nx[col], ny[nodeRow], nx[col + 1] - nx[col],
                             ny[nodeRow + 1] - ny[nodeRow]);
            if (local.size.width <= 0 || local.size.height <= 0) continue;
            const UvRect uv = pieceUv(*frame_, px[col], py[row], px[col + 1], py[row + 1]);
            quads[count++] = TexturedQuad(local, toPixels, uv, color);
        }
    }
    static_assert(sizeof(TexturedQuad) == 4 * sizeof(Vertex));
    renderer.drawQuads(frame_->texture, quads[0].vertices, count);
}

}  // namespace eng
