#include "engine/scene/UvRect.h"

namespace eng {

UvRect UvRect::fromPixels(const Texture& texture, const Rect& r, bool rotated) {
    const float w = texture.width() > 0 ? float(texture.width()) : 1.0f;
    const float h = texture.height() > 0 ? float(texture.height()) : 1.0f;
    // A rotated picture covers its height across and its width down.
    const float fw = rotated ? r.size.height : r.size.width;
    const float fh = rotated ? r.size.width : r.size.height;
    UvRect uv;
    uv.u0 = r.origin.x / w;
    uv.v0 = r.origin.y / h;
    uv.u1 = (r.origin.x + fw) / w;
    uv.v1 = (r.origin.y + fh) / h;
    uv.rotated = rotated;
    return uv;
}

}  // namespace eng
