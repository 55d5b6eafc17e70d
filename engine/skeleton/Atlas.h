// The text texture atlas that goes with a skeleton: pages (one picture each) and the
// named regions packed on them, in both the legacy (xy/size/orig/offset) and the newer
// (bounds/offsets) syntax, rotated regions included. Pictures are fetched through a
// caller-supplied loader so this layer needs no texture cache. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

// Loads a page picture by path (relative names go through the file search paths).
using AtlasTextureLoader = std::function<RefPtr<Texture>(const std::string& path)>;

struct AtlasPage {
    std::string name;       // as written in the atlas
    std::string imagePath;  // the atlas's folder + name
    int width = 0;          // pixels: the real picture's size once loaded, else `size:`
    int height = 0;
    bool premultipliedAlpha = false;
    RefPtr<Texture> texture;  // null when the picture is missing (regions still have geometry)
};

struct AtlasRegion {
    std::string name;
    int index = -1;
    const AtlasPage* page = nullptr;
    // Image space on the page: top-left and the packed size of the upright image.
    int x = 0, y = 0, width = 0, height = 0;
    // Whitespace stripped from the left and bottom, and the untrimmed size.
    int offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    bool rotated = false;  // stored turned 90 degrees counter-clockwise
    // Texture coordinates of the footprint, v from the picture's top row.
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

class Atlas : public Ref {
  public:
    // Reads an atlas file through Files; null and one log line when missing or malformed.
    static RefPtr<Atlas> load(const std::string& path, const AtlasTextureLoader& loader);
    // `folder` is prefixed to page names ("" or ending in "/"). A null loader loads no
    // pictures: sizes then come from the `size:` lines.
    static RefPtr<Atlas> parse(const std::string& text, const std::string& folder,
                               const AtlasTextureLoader& loader, std::string* error = nullptr);

    // First region of that name (any index); null when absent.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<AtlasRegion>& regions() const { return regions_; }

    // Fetches the page pictures again through `loader` (textures are dropped when a
    // texture cache is cleared or its renderer changes). Texture coordinates follow.
    void reloadTextures(const AtlasTextureLoader& loader);

  private:
    void updateUVs(AtlasPage& page);

    std::vector<std::unique_ptr<AtlasPage>> pages_;  // stable addresses for regions
    std::vector<AtlasRegion> regions_;
};

}  // namespace eng
