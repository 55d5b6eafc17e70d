// What a slot shows. The runtime draws region attachments (a textured quad placed in
// its bone's space); other kinds are kept by name so timelines can switch to them, but
// draw nothing. Depends on the atlas for the region. Main thread only.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/skeleton/Atlas.h"

namespace eng {

struct Attachment {
    enum class Type : std::uint8_t { Region, Other };

    Type type = Type::Region;
    std::string name;
    std::string path;  // atlas region name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color4F color;
    const AtlasRegion* region = nullptr;  // null: nothing to draw

    // Corners bottom-left, top-left, top-right, bottom-right as (x, y) pairs in the
    // bone's space, and their texture coordinates in the same order. Set by update().
    float offset[8] = {};
    float uvs[8] = {};

    bool isDrawable() const { return type == Type::Region && region != nullptr; }
    // Recomputes offset and uvs from the placement and the region.
    void update();
    // Maps the corners through a bone's world matrix [a b; c d] at (worldX, worldY).
    void computeWorldVertices(float a, float b, float c, float d, float worldX, float worldY,
                              float out[8]) const;
};

}  // namespace eng
