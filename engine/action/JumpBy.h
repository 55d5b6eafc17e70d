// Hops `jumps` times along parabolas of `height` while moving by an offset; ends exactly on
// start + offset.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace eng {

class JumpBy : public ActionInterval {
  public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, int jumps) {
        return make<JumpBy>(duration, delta, height, jumps);
    }
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_, height_, jumps_); }

  protected:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace eng
