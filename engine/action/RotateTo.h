// Turns the node the shorter way round to an angle and ends on exactly that angle.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"

namespace eng {

class RotateTo : public ActionInterval {
  public:
    static RefPtr<RotateTo> create(float duration, float degrees) {
        return make<RotateTo>(duration, degrees);
    }
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, end_); }

  private:
    float end_;
    float start_ = 0;
    float diff_ = 0;
};

}  // namespace eng
