// The base of every action: something a node runs over time through the action manager,
// stepped with scaled seconds until it is done.
// Depends on base/Ref; the node type is only named. Main thread only.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Called by the action manager (or a composite) when the action starts on a node.
    virtual void startWithTarget(Node* target);
    // Ends the action where it is; target() is null afterwards.
    virtual void stop();
    // Advances by dt seconds, already scaled by the scheduler's time scale.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh, not started copy (the same parts, cloned), for running one description twice.
    virtual RefPtr<Action> clone() const = 0;

    Node* target() const { return target_; }
    Node* originalTarget() const { return originalTarget_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

}  // namespace eng
