// The root of what the scene manager shows: a node the size of the design area.
// Depends on scene/Node. Main thread only.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    Scene();
};

}  // namespace eng
