// Skeleton data by file: each (skeleton file, atlas file) pair is parsed once and shared
// by every node made from it, until cleared. Keyed by the resolved paths, so a change of
// search paths (another resource folder) loads the other files. Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng {

class SkeletonDataCache {
  public:
    static SkeletonDataCache& shared();

    // Null (with a log line) when a file is missing or broken; failures are not kept, so
    // a file that appears later loads. A hit fetches the atlas pictures through `loader`
    // again, so the data follows a cleared texture cache.
    RefPtr<SkeletonData> load(const std::string& skeletonPath, const std::string& atlasPath,
                              const AtlasTextureLoader& loader);
    void clear();
    std::size_t size() const { return entries_.size(); }

  private:
    std::map<std::pair<std::string, std::string>, RefPtr<SkeletonData>> entries_;
};

}  // namespace eng
