#include "engine/action/CallFunc.h"

#include "engine/scene/Node.h"

namespace eng {

void CallFunc::update(float) {
    if (!fn_) return;
    // Copied: the call may stop this action (and so release what holds it).
    std::function<void()> fn = fn_;
    fn();
}

}  // namespace eng
