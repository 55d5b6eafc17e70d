// The base of actions that take time (moves, fades, delays, composites); named so that
// signatures needing a timed action say so.
// Depends on base/Ref; the node type is only named. Main thread only.
#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
  protected:
    using FiniteTimeAction::FiniteTimeAction;
};

}  // namespace eng
