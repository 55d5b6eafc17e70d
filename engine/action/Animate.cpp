/*
 * Turns interval progress into a frame index and gives the sprite a frame when that index changes.
 * startWithTarget finds the sprite and, if the animation asks for it, saves the current frame.
 * stop puts the saved frame back before letting go of the sprite.
 */
#include "engine/action/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Sprite.h"

namespace eng {

Animate::Animate(RefPtr<FrameAnimation> animation)
    : ActionInterval(
          animation ? animation->getDuration() * static_cast<float>(animation->getLoops()) : 0),
      animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = sprite_ && animation_ && animation_->getRestoreOriginalFrame()
                    ? sprite_->getSpriteFrame()
                    : nullptr;
    shown_ = -1;
}

void Animate::stop() {
    if (sprite_ && original_) sprite_->setSpriteFrame(original_);
    sprite_ = nullptr;
    original_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!sprite_ || !animation_ || !target_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    const unsigned loops = std::max(1u, animation_->getLoops());
    int index;
    if (t >= 1.0f) {
        index = n - 1;
    } else {
        // Position within the current loop, in frames.
        const double inLoop = std::fmod(static_cast<double>(std::max(0.0f, t)) * loops, 1.0);
        // The 1e-6 keeps a product just under a whole number from showing the previous frame. With
        // 4 frames and 2 loops, t = 0.625 gives inLoop 0.25 and index 1.
        index = std::min(n - 1, static_cast<int>(std::floor(inLoop * n + 1e-6)));
    }
    if (index != shown_) {
        sprite_->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
        shown_ = index;
    }
}

}  // namespace eng
