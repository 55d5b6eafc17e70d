// Moves the node by an offset. Several at once add up; the end is exactly start + offset.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace eng {

class MoveBy : public ActionInterval {
  public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta) {
        return make<MoveBy>(duration, delta);
    }
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_); }

  protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace eng
