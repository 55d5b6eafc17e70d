// How a quad of four output-pixel vertices lies, for backends that draw what is seen only
// and copy upright rectangles instead of filling triangles. A quad counts as upright when
// its sides run along the axes within kUprightSlack pixels (transforms leave corners a few
// hundred-thousandths of a pixel off an exact rectangle) and its texture runs the same way;
// it is then drawn over whole pixels, the pixels whose centres it covers.
// Depends on render/Renderer (Vertex). Any thread (pure maths).
#pragma once

#include "engine/render/Renderer.h"

namespace eng {

// Far below what rounding to whole pixels changes; a sprite turned by a hundredth of a
// degree is already a tenth of a pixel off over the width of the screen.
constexpr float kUprightSlack = 1.0f / 128;

struct UprightRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // output pixels, y down, x1/y1 exclusive
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texels of a textured quad, likewise
};

// True (and the rectangle in out) for an upright quad of one colour whose texture is
// neither turned nor mirrored against the screen and whose corners fall on whole texels.
// texWidth 0: untextured, the texture coordinates are ignored.
bool uprightRect(const Vertex* quad, int texWidth, int texHeight, UprightRect& out);

// Nothing of the quad can show: it lies wholly outside width x height output pixels, or
// all four corners are fully transparent.
bool unseen(const Vertex* quad, float width, float height);

}  // namespace eng
