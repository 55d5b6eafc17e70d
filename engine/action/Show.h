// Makes the node visible at once.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInstant.h"

namespace eng {

class Show : public ActionInstant {
  public:
    static RefPtr<Show> create() { return make<Show>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

}  // namespace eng
