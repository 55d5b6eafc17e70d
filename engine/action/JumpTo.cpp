#include "engine/action/JumpTo.h"

#include "engine/scene/Node.h"

namespace eng {

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base call must come first, since it captures start_.
    delta_ = end_ - start_;
}

}  // namespace eng
