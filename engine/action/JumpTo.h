// Hops to a position (see JumpBy), ending exactly on it.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/JumpBy.h"
#include "engine/base/Geometry.h"

namespace eng {

class JumpTo : public JumpBy {
  public:
    static RefPtr<JumpTo> create(float duration, Vec2 position, float height, int jumps) {
        return make<JumpTo>(duration, position, height, jumps);
    }
    JumpTo(float duration, Vec2 position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(duration_, end_, height_, jumps_); }

  private:
    Vec2 end_;
};

}  // namespace eng
