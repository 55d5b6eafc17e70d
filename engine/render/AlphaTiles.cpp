/*
 * Sorts a picture's pixels into a grid of tile kinds in one pass over the rows. Each pixel row
 * folds its lowest and highest alpha per tile into two flag arrays, which are turned into kinds at
 * the end.
 */
#include "engine/render/AlphaTiles.h"

#include <algorithm>

namespace eng {

AlphaTiles AlphaTiles::of(const void* pixels, int width, int height) {
    AlphaTiles t;
    if (!pixels || width <= 0 || height <= 0) return t;
    // Rounds up so a partial tile counts: width 20 gives 35 / 16 = 2 columns, the last 4 pixels
    // wide.
    t.columns = (width + kSize - 1) / kSize;
    t.rows = (height + kSize - 1) / kSize;
    // Per tile: whether any alpha is above 0, whether all are 255.
    std::vector<std::uint8_t> any(std::size_t(t.columns) * t.rows, 0);
    // Starts at 1 because rows are ANDed in: one pixel below 255 clears the tile for good.
    std::vector<std::uint8_t> all(any.size(), 1);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + std::size_t(y) * width * 4;
        const std::size_t tileRow = std::size_t(y / kSize) * t.columns;
        for (int c = 0; c < t.columns; ++c) {
            const int x1 = std::min(width, (c + 1) * kSize);
            std::uint8_t lo = 255, hi = 0;
            for (int x = c * kSize; x < x1; ++x) {
                const std::uint8_t a = row[std::size_t(x) * 4 + 3];
                lo = std::min(lo, a);
                hi = std::max(hi, a);
            }
            any[tileRow + c] |= hi > 0;
            all[tileRow + c] &= lo == 255;
        }
    }
    t.kinds.resize(any.size());
    // Opaque is tested first, since an opaque tile has its "any" flag set as well.
    for (std::size_t i = 0; i < any.size(); ++i)
        t.kinds[i] = all[i] ? Opaque : any[i] ? Mixed : Empty;
    return t;
}

}  // namespace eng
