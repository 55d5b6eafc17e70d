/*
 * Splits a colour into node colour and opacity when the layer is made, then draws one untextured
 * quad in whatever colour the node displays at that moment.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TexturedQuad.h"

namespace eng {

RefPtr<ColorLayer> ColorLayer::create(Color4B color) {
    Size s = SceneManager::shared().getWinSize();
    return create(color, s.width, s.height);
}

RefPtr<ColorLayer> ColorLayer::create(Color4B color, float width, float height) {
    auto l = make<ColorLayer>();
    l->setColor({color.r, color.g, color.b});
    // Alpha travels as opacity: {255, 0, 0, 128} becomes colour (255, 0, 0) and opacity 128.
    l->setOpacity(color.a);
    l->setContentSize({width, height});
    return l;
}

ColorLayer::ColorLayer() = default;

void ColorLayer::draw(Renderer& renderer, const Affine& toPixels) {
    const Size& s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    TexturedQuad q(Rect(0, 0, s.width, s.height), toPixels, UvRect{}, getDisplayedColor4B());
    renderer.drawQuads(nullptr, q.vertices, 1);
}

}  // namespace eng
