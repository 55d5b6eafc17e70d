/*
 * Turns a node's box, given in its parent's space, into a world box and that box's centre.
 */
#include "engine/scene/NodeGeometry.h"

#include "engine/scene/Node.h"

namespace eng {

Rect worldBoundingBox(const Node* node) {
    const Rect inParent = node->getBoundingBox();
    const Node* parent = node->getParent();
    // Without a parent, the box is already in world space.
    return parent ? parent->getNodeToWorldTransform().applyRect(inParent) : inParent;
}

Vec2 worldCentre(const Node* node) {
    const Rect r = worldBoundingBox(node);
    return {r.midX(), r.midY()};
}

}  // namespace eng
