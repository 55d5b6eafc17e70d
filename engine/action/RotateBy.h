// Turns the node by an angle (degrees, clockwise-positive).
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"

namespace eng {

class RotateBy : public ActionInterval {
  public:
    static RefPtr<RotateBy> create(float duration, float degrees) {
        return make<RotateBy>(duration, degrees);
    }
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, delta_); }

  private:
    float delta_;
    float start_ = 0;
};

}  // namespace eng
