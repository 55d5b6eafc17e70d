// Builds skeleton data from JSON and atlas text written inside a test, with page
// pictures that only carry a size (no files, no renderer).
#pragma once

#include <string>

#include "engine/render/Texture.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace skeltest {

inline eng::AtlasTextureLoader sizedPages(int width, int height) {
    return [=](const std::string&) { return eng::make<eng::Texture>(width, height); };
}

// One 64 x 64 page with an upright 20 x 10 region "box".
inline const char* kBoxAtlas =
    "box.png\n"
    "size: 64, 64\n"
    "format: RGBA8888\n"
    "filter: Linear,Linear\n"
    "repeat: none\n"
    "box\n"
    "  rotate: false\n"
    "  xy: 2, 4\n"
    "  size: 20, 10\n"
    "  orig: 20, 10\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

inline eng::RefPtr<eng::SkeletonData> parse(const std::string& json,
                                            const std::string& atlas = kBoxAtlas,
                                            std::string* error = nullptr) {
    auto a = eng::Atlas::parse(atlas, "", sizedPages(64, 64));
    return eng::SkeletonJson::parse(json, a, "test.json", error);
}

// A skeleton with one bone "b" under the root, one slot "s" on it showing "box", and the
// given animations object.
inline std::string oneBone(const std::string& animations, const std::string& boneExtra = "") {
    return R"({"skeleton": {"spine": "3.8.99"},
      "bones": [{"name": "root"}, {"name": "b", "parent": "root")" +
           boneExtra + R"(}],
      "slots": [{"name": "s", "bone": "b", "attachment": "box"}],
      "skins": [{"name": "default", "attachments": {"s": {"box": {"width": 20, "height": 10}}}}],
      "animations": )" +
           animations + "}";
}

}  // namespace skeltest
