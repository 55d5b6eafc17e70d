// Flips the node's visibility at once.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInstant.h"

namespace eng {

class ToggleVisibility : public ActionInstant {
  public:
    static RefPtr<ToggleVisibility> create() { return make<ToggleVisibility>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

}  // namespace eng
