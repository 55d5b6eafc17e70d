/*
 * Detaches the target from its parent, passing on the cleanup_ flag.
 */
#include "engine/action/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace eng {

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace eng
