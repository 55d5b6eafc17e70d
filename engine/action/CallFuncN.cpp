/*
 * Runs a copy of the function, so the call may release this action.
 */
#include "engine/action/CallFuncN.h"

#include "engine/scene/Node.h"

namespace eng {

void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    std::function<void(Node*)> fn = fn_;
    RefPtr<Node> keep(target_);
    fn(keep.get());
}

}  // namespace eng
