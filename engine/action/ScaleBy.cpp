#include "engine/action/ScaleBy.h"

#include "engine/scene/Node.h"

namespace eng {

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // End scales are recomputed at each start, after ScaleTo has captured the starting ones.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

}  // namespace eng
