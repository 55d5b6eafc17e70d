// Calls a function with the node that runs the action; the node stays alive during the
// call even if the call removes it.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <functional>

#include "engine/action/ActionInstant.h"

namespace eng {

class CallFuncN : public ActionInstant {
  public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn) {
        return make<CallFuncN>(std::move(fn));
    }
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(fn_); }

  private:
    std::function<void(Node*)> fn_;
};

}  // namespace eng
