/*
 * Works out where a region's quad sits in its bone's space and which part of the page it shows,
 * then maps the quad into the world. update stores the placed corners and texture coordinates, and
 * computeWorldVertices only applies a bone matrix to those corners. So update must run first, and
 * again after the placement or region changes.
 */
#include "engine/skeleton/Attachment.h"

#include <cmath>
#include <numbers>

namespace eng {

void Attachment::update() {
    if (!region) return;
    const float ow = region->originalWidth > 0 ? float(region->originalWidth) : width;
    const float oh = region->originalHeight > 0 ? float(region->originalHeight) : height;
    // Atlas pixels to attachment units (not 1 when the packer scaled the pictures).
    const float kx = ow != 0 ? width / ow : 1.f;
    const float ky = oh != 0 ? height / oh : 1.f;
    // width and height cover the untrimmed image, so stripped margins shift the quad inside it.
    // With width 100, original width 50, offset 5 and packed width 40, kx is 2, l is -40 and r is
    // 40.
    const float l = -width / 2 + float(region->offsetX) * kx;
    const float b = -height / 2 + float(region->offsetY) * ky;
    const float r = l + float(region->width) * kx;
    const float t = b + float(region->height) * ky;

    const float rad = rotation * std::numbers::pi_v<float> / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float corners[8] = {l, b, l, t, r, t, r, b};
    for (int i = 0; i < 4; ++i) {
        const float qx = corners[2 * i] * scaleX, qy = corners[2 * i + 1] * scaleY;
        offset[2 * i] = qx * cs - qy * sn + x;
        offset[2 * i + 1] = qx * sn + qy * cs + y;
    }

    const float u1 = region->u1, v1 = region->v1, u2 = region->u2, v2 = region->v2;
    // Stored turned counter-clockwise, the image's top edge lies on the footprint's left.
    const float upright[8] = {u1, v2, u1, v1, u2, v1, u2, v2};
    const float turned[8] = {u2, v2, u1, v2, u1, v1, u2, v1};
    const float* src = region->rotated ? turned : upright;
    for (int i = 0; i < 8; ++i) uvs[i] = src[i];
}

void Attachment::computeWorldVertices(float a, float b, float c, float d, float worldX,
                                      float worldY, float out[8]) const {
    for (int i = 0; i < 8; i += 2) {
        const float px = offset[i], py = offset[i + 1];
        out[i] = a * px + b * py + worldX;
        out[i + 1] = c * px + d * py + worldY;
    }
}

}  // namespace eng
