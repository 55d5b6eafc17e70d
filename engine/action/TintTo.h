// Tints the node from its colour at the start to a given colour.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Color.h"

namespace eng {

class TintTo : public ActionInterval {
  public:
    static RefPtr<TintTo> create(float duration, Color3B color) {
        return make<TintTo>(duration, color);
    }
    TintTo(float duration, Color3B color) : ActionInterval(duration), to_(color) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, to_); }

  private:
    Color3B to_;
    Color3B from_;
};

}  // namespace eng
