// Reads a sprite-sheet packer's property-list atlas (formats 2 and 3): frame names with
// their texture rectangles, rotation, trimming offsets and original sizes, plus the texture
// file the sheet names. Pure parsing on pugixml; the sprite-frame cache turns the result
// into SpriteFrames. Any thread (no shared state).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

struct PlistAtlas {
    struct Frame {
        std::string name;
        Rect rect;             // texture pixels, y down; size as shown (unrotated)
        bool rotated = false;  // stored turned 90 degrees clockwise
        Vec2 offset;           // trimmed centre minus untrimmed centre, y up
        Size originalSize;
        std::vector<std::string> aliases;
    };

    int format = 0;
    std::string textureFileName;  // realTextureFileName, else textureFileName; may be empty
    Size textureSize;             // as the sheet states it; zero when absent
    std::vector<Frame> frames;
};

// Null and a reason in *error for anything that is not a readable format 2 or 3 sheet.
std::optional<PlistAtlas> parsePlistAtlas(const std::vector<std::uint8_t>& bytes,
                                          std::string* error = nullptr);

}  // namespace eng
