// Moves the node to a position, ending exactly on it.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace eng {

class MoveTo : public ActionInterval {
  public:
    static RefPtr<MoveTo> create(float duration, Vec2 position) {
        return make<MoveTo>(duration, position);
    }
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, end_); }

  private:
    Vec2 end_;
    Vec2 start_;
};

}  // namespace eng
