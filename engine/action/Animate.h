// Plays a frame animation on a sprite: each frame for the animation's delay per unit, all
// its loops; the last frame stays (or the original one comes back when the animation says
// so). On a node that is not a sprite it does nothing for its duration.
// Depends on action/Action, media/FrameAnimation, scene/Sprite. Main thread only.
#pragma once

#include "engine/action/Action.h"
#include "engine/media/FrameAnimation.h"

namespace eng {

class Sprite;

class Animate : public ActionInterval {
  public:
    static RefPtr<Animate> create(RefPtr<FrameAnimation> animation) {
        return make<Animate>(std::move(animation));
    }
    explicit Animate(RefPtr<FrameAnimation> animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(animation_); }
    FrameAnimation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return shown_; }

  private:
    RefPtr<FrameAnimation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace eng
