// An action with a duration, driven by its progress t in 0..1. Composites (sequence,
// spawn, repeat, easing) drive their parts through update(t), so every part reaches t = 1
// exactly once and lands on its end value.
// Depends on base/Ref; the node type is only named. Main thread only.
#pragma once

#include "engine/action/Action.h"

namespace eng {

class FiniteTimeAction : public Action {
  public:
    float duration() const { return duration_; }
    // Seconds run since the start; may exceed the duration by the last step's overshoot.
    double elapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    // t is the progress in 0..1 (an easing may pass values outside it); at t = 1 the action
    // sets its exact end value.
    virtual void update(float t) = 0;

    RefPtr<FiniteTimeAction> cloneFinite() const;

  protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
};

}  // namespace eng
