// The base of actions that act at once (show, hide, call, remove): duration 0, they act
// in update(t).
// Depends on base/Ref; the node type is only named. Main thread only.
#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace eng {

class ActionInstant : public FiniteTimeAction {
  protected:
    ActionInstant() : FiniteTimeAction(0) {}
};

}  // namespace eng
