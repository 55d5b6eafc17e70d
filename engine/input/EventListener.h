// The base of touch and keyboard listeners. A listener is attached either to a node (scene
// graph priority: front-most node in draw order first; active while the node runs and is
// not paused) or to a fixed priority (negative before the scene graph, positive after).
// Depends on base/Ref. Main thread only.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

}  // namespace eng
