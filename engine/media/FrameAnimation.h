// A frame animation (named so beside the skeleton runtime's Animation): sprite frames shown
// one after another, each for delayPerUnit seconds, the whole run `loops` times. Played on a
// sprite by the Animate action.
// Depends on media/SpriteFrame. Main thread only.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/media/SpriteFrame.h"

namespace eng {

class FrameAnimation : public Ref {
  public:
    static RefPtr<FrameAnimation> create() { return make<FrameAnimation>(); }
    static RefPtr<FrameAnimation> create(std::vector<RefPtr<SpriteFrame>> frames,
                                         float delayPerUnit, unsigned loops = 1) {
        auto a = make<FrameAnimation>();
        for (auto& f : frames) a->addSpriteFrame(std::move(f));
        a->setDelayPerUnit(delayPerUnit);
        a->setLoops(loops);
        return a;
    }

    void addSpriteFrame(RefPtr<SpriteFrame> frame) {
        if (frame) frames_.push_back(std::move(frame));
    }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }

    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds < 0 ? 0 : seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Put the sprite's frame from before the animation back when it ends.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    // Seconds of one loop.
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

  private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
