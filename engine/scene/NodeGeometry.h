// Where a node is on the screen: its bounding box and centre in world (design) coordinates,
// as a finger would aim at it. Depends on scene/Node. Main thread only.
#pragma once

#include "engine/base/Geometry.h"

namespace eng {

class Node;

// Through getBoundingBox, which nodes without a content size (skeletons) answer themselves.
Rect worldBoundingBox(const Node* node);
Vec2 worldCentre(const Node* node);

}  // namespace eng
