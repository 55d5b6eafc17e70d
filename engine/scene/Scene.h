// The root of what the scene manager shows: a node the size of the design area.
// Depends on scene/Node. Main thread only.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    // A scene showing layer (added as its child, and its content layer); null: empty.
    static RefPtr<Scene> createWithLayer(RefPtr<Node> layer);
    Scene();

    // The layer the scene was made to show, so code driving a scene from outside (a
    // scripted player, a watchdog) need not know the scene's tree; null when none was set
    // or it has left the scene.
    Node* getContentLayer() const;

  private:
    RefPtr<Node> contentLayer_;
};

}  // namespace eng
