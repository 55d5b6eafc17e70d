// Reads the JSON skeleton export (editor 3.8, with the 3.7 and 4.x forms where they
// differ) into SkeletonData, binding region attachments to an atlas. Strict JSON only;
// unknown keys are ignored and unsupported features are skipped with one log line
// each. Depends on rapidjson and Files. Main thread only.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng {

class SkeletonJson {
  public:
    // Through Files; null and one log line naming the file when it is missing or broken.
    static RefPtr<SkeletonData> load(const std::string& path, RefPtr<Atlas> atlas);
    // `name` labels warnings. Null on failure, with the reason in *error.
    static RefPtr<SkeletonData> parse(const std::string& json, RefPtr<Atlas> atlas,
                                      const std::string& name, std::string* error = nullptr);
};

}  // namespace eng
