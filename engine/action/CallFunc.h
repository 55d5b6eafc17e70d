// Calls a function when reached (once per run; in a sequence, exactly when the sequence
// gets there, even inside a long frame).
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <functional>

#include "engine/action/ActionInstant.h"

namespace eng {

class CallFunc : public ActionInstant {
  public:
    static RefPtr<CallFunc> create(std::function<void()> fn) {
        return make<CallFunc>(std::move(fn));
    }
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(fn_); }

  private:
    std::function<void()> fn_;
};

}  // namespace eng
