// The touch stop of a modal layer: every finger that goes down while the layer shows is
// taken there, however many rest on the window at once, and reaches nothing further back
// (what the layer's own children show in front still gets its fingers first).
// Depends on engine/scene, engine/input. Main thread only.
#pragma once

namespace eng {
class Node;
}

class TouchShield {
  public:
    // A swallowing listener on `node` that claims every touch while the node and all its
    // parents are visible.
    static void cover(eng::Node* node);
};
