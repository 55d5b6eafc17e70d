// A layer filled with one colour: a solid quad (no texture) over its content size, which
// is the design area unless set. Depends on scene/Layer, render/Renderer. Main thread only.
#pragma once

#include "engine/base/Color.h"
#include "engine/scene/Layer.h"

namespace eng {

class ColorLayer : public Layer {
  public:
    static RefPtr<ColorLayer> create(Color4B color);
    static RefPtr<ColorLayer> create(Color4B color, float width, float height);
    ColorLayer();

    void draw(Renderer& renderer, const Affine& toPixels) override;
};

}  // namespace eng
