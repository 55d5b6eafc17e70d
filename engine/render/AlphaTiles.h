// What each 16x16 tile of a picture holds: nothing visible, something, or only opaque
// pixels. A backend that copies pictures as rectangles copies the visible tiles only and
// the opaque ones without blending: a full-screen rain sheet is mostly empty tiles.
// No dependencies. Any thread (pure data; decoders make it).
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

struct AlphaTiles {
    static constexpr int kSize = 16;
    enum Kind : std::uint8_t { Empty, Mixed, Opaque };

    int columns = 0, rows = 0;
    std::vector<std::uint8_t> kinds;  // rows of columns, top first

    // Worth keeping for pictures this big (and with anything to skip or copy plainly).
    static bool worthIt(int width, int height) { return width * height >= 128 * 128; }
    // From straight-alpha pixels of either byte order (alpha is the fourth byte in both).
    static AlphaTiles of(const void* pixels, int width, int height);

    bool empty() const { return kinds.empty(); }
    Kind at(int column, int row) const { return Kind(kinds[std::size_t(row) * columns + column]); }
};

}  // namespace eng
