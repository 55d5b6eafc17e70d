// Frame animations by name, shared by scenes. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/media/FrameAnimation.h"

namespace eng {

class AnimationCache {
  public:
    static AnimationCache& shared();

    void addAnimation(RefPtr<FrameAnimation> animation, const std::string& name);
    // Null when none has that name.
    RefPtr<FrameAnimation> getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { animations_.erase(name); }
    void removeAll() { animations_.clear(); }
    std::size_t size() const { return animations_.size(); }

  private:
    std::unordered_map<std::string, RefPtr<FrameAnimation>> animations_;
};

}  // namespace eng
