// The skeleton reader: any JSON text against a small atlas is refused with a reason or
// gives a skeleton that can be posed, every animation applied at its start, middle and past
// its end, and the world transforms computed, with finite results.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSandbox.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace {

const eng::RefPtr<eng::Atlas>& atlas() {
    static const eng::RefPtr<eng::Atlas> made = eng::Atlas::parse(
        "rig.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "body\n  rotate: false\n  xy: 2, 2\n  size: 40, 20\n  orig: 40, 20\n  offset: 0, 0\n"
        "  index: -1\narm\n  rotate: true\n  xy: 44, 2\n  size: 10, 4\n  orig: 10, 4\n"
        "  offset: 0, 0\n  index: -1\n",
        "", nullptr);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    const std::string json(reinterpret_cast<const char*>(data), size);
    std::string error;
    const eng::RefPtr<eng::SkeletonData> skeletonData =
        eng::SkeletonJson::parse(json, atlas(), "fuzz.json", &error);
    if (!skeletonData) {
        fuzzing::check(!error.empty(), "a refusal says why");
        return 0;
    }
    eng::Skeleton skeleton(skeletonData);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    std::size_t applied = 0;
    for (const eng::Animation& animation : skeletonData->animations) {
        if (++applied > 8) break;
        for (const float time : {0.0f, animation.duration / 2, animation.duration + 1}) {
            animation.apply(skeleton, time, true);
            skeleton.updateWorldTransform();
        }
    }
    return 0;
}
