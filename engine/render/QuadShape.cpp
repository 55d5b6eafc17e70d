#include "engine/render/QuadShape.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool near(float a, float b, float slack) {
    return std::fabs(a - b) <= slack;
}

// Texture coordinates a whole texel apart at most this far off count as whole.
constexpr float kTexelSlack = 1.0f / 64;

// The value every corner on one side of the quad shares, within the slack.
struct Edge {
    bool set = false;
    float value = 0;
    bool take(float v) {
        if (!set) {
            set = true;
            value = v;
            return true;
        }
        return near(v, value, kTexelSlack);
    }
};

bool wholeTexel(float t, int& out) {
    const float r = std::round(t);
    out = int(r);
    return near(t, r, kTexelSlack);
}

}  // namespace

bool uprightRect(const Vertex* q, int texWidth, int texHeight, UprightRect& out) {
    for (int i = 1; i < 4; ++i)
        if (!(q[i].color == q[0].color)) return false;
    const float s = kUprightSlack;
    // Sides across then down (a-b horizontal) or down then across.
    const bool across = near(q[0].y, q[1].y, s) && near(q[2].y, q[3].y, s) &&
                        near(q[0].x, q[3].x, s) && near(q[1].x, q[2].x, s);
    const bool down = near(q[0].x, q[1].x, s) && near(q[2].x, q[3].x, s) &&
                      near(q[0].y, q[3].y, s) && near(q[1].y, q[2].y, s);
    if (!across && !down) return false;
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, q[i].x);
        maxX = std::max(maxX, q[i].x);
        minY = std::min(minY, q[i].y);
        maxY = std::max(maxY, q[i].y);
    }
    if (maxX - minX <= s || maxY - minY <= s) return false;  // a line: leave it to triangles
    if (texWidth > 0 && texHeight > 0) {
        // u must follow x and v follow y, growing the same way (neither turned nor mirrored).
        Edge left, right, top, bottom;
        for (int i = 0; i < 4; ++i) {
            const float u = q[i].u * float(texWidth), v = q[i].v * float(texHeight);
            const bool isLeft = near(q[i].x, minX, s), isTop = near(q[i].y, minY, s);
            if (!(isLeft ? left : right).take(u) || !(isTop ? top : bottom).take(v)) return false;
        }
        if (!(right.value > left.value) || !(bottom.value > top.value)) return false;
        if (!wholeTexel(left.value, out.u0) || !wholeTexel(right.value, out.u1) ||
            !wholeTexel(top.value, out.v0) || !wholeTexel(bottom.value, out.v1))
            return false;
        if (out.u0 < 0 || out.v0 < 0 || out.u1 > texWidth || out.v1 > texHeight) return false;
    }
    out.x0 = int(std::lround(minX));
    out.x1 = int(std::lround(maxX));
    out.y0 = int(std::lround(minY));
    out.y1 = int(std::lround(maxY));
    return true;
}

bool unseen(const Vertex* q, float width, float height) {
    if (q[0].color.a == 0 && q[1].color.a == 0 && q[2].color.a == 0 && q[3].color.a == 0)
        return true;
    const float minX = std::min(std::min(q[0].x, q[1].x), std::min(q[2].x, q[3].x));
    const float maxX = std::max(std::max(q[0].x, q[1].x), std::max(q[2].x, q[3].x));
    const float minY = std::min(std::min(q[0].y, q[1].y), std::min(q[2].y, q[3].y));
    const float maxY = std::max(std::max(q[0].y, q[1].y), std::max(q[2].y, q[3].y));
    return maxX <= 0 || maxY <= 0 || minX >= width || minY >= height;
}

}  // namespace eng
