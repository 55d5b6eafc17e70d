// Hides the node at once.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInstant.h"

namespace eng {

class Hide : public ActionInstant {
  public:
    static RefPtr<Hide> create() { return make<Hide>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

}  // namespace eng
