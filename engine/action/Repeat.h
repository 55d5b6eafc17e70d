// Runs an action N times back to back, carrying the overshoot of each run into the next.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"

namespace eng {

class Repeat : public ActionInterval {
  public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times) {
        return make<Repeat>(std::move(action), times);
    }
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned done_ = 0;
    bool innerRunning_ = false;
};

}  // namespace eng
