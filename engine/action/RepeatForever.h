// Runs an action again and again, each run starting with the time left over from the last;
// never done: stop it (or its node's actions) to end it.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace eng {

class RepeatForever : public Action {
  public:
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action) {
        return make<RepeatForever>(std::move(action));
    }
    explicit RepeatForever(RefPtr<FiniteTimeAction> action) : inner_(std::move(action)) {}

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace eng
