// Waits: an action that does nothing for its duration.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"

namespace eng {

class DelayTime : public ActionInterval {
  public:
    static RefPtr<DelayTime> create(float seconds) { return make<DelayTime>(seconds); }
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
    void update(float) override {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

}  // namespace eng
