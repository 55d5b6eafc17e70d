/*
 * Measures a triangle's doubled area against its largest texel coordinate and, while the product
 * is too big, cuts it into four at the edge midpoints, depth first, appending the pieces that fit.
 */
#include "engine/render/TriangleSplit.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// SDL keeps positions in half pixels and the product in an int; half the range is kept
// spare for its truncations and for the cut pieces' rounding.
constexpr double kProductLimit = double(1u << 30);

Vertex midpoint(const Vertex& p, const Vertex& q) {
    // Rounds halves up, so 0 and 255 give 128 whichever end comes first.
    auto mix = [](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t((int(a) + int(b) + 1) / 2);
    };
    return {(p.x + q.x) / 2,
            (p.y + q.y) / 2,
            {mix(p.color.r, q.color.r), mix(p.color.g, q.color.g), mix(p.color.b, q.color.b),
             mix(p.color.a, q.color.a)},
            (p.u + q.u) / 2,
            (p.v + q.v) / 2};
}

}  // namespace

bool overflowsTriangleFill(const Vertex& a, const Vertex& b, const Vertex& c, int texWidth,
                           int texHeight) {
    if (texWidth <= 0 || texHeight <= 0) return false;
    const double doubledArea =
        std::fabs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
    double texel = 0;
    for (const Vertex* p : {&a, &b, &c})
        texel = std::max(
            {texel, std::fabs(double(p->u) * texWidth), std::fabs(double(p->v) * texHeight)});
    // Half-pixel positions make the area four times larger. A 1000 by 1000 right triangle reaching
    // texel 512 gives 4,000,000 * 513, over the limit; its quarters give at most 1,000,000 * 513,
    // which fits.
    return 4 * doubledArea * (texel + 1) >= kProductLimit;
}

// The corners must not refer into out, whose growth may move them while later pieces still read
// them.
void appendSplitTriangle(const Vertex& a, const Vertex& b, const Vertex& c, int texWidth,
                         int texHeight, std::vector<Vertex>& out) {
    if (!overflowsTriangleFill(a, b, c, texWidth, texHeight)) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    const Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    // All four pieces keep the winding of a, b, c.
    appendSplitTriangle(a, ab, ca, texWidth, texHeight, out);
    appendSplitTriangle(ab, b, bc, texWidth, texHeight, out);
    appendSplitTriangle(ca, bc, c, texWidth, texHeight, out);
    appendSplitTriangle(ab, bc, ca, texWidth, texHeight, out);
}

}  // namespace eng
