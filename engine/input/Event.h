// What a listener's callback gets beside the touch or key: the node the listener is attached
// to, and a way to stop the event reaching listeners further back.
// No dependencies beyond the node type's name. Main thread only.
#pragma once

namespace eng {

class Node;

class Event {
  public:
    enum class Type { Touch, Keyboard };

    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // The listener's node (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return target_; }
    void setCurrentTarget(Node* target) { target_ = target; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  private:
    Type type_;
    Node* target_ = nullptr;
    bool stopped_ = false;
};

}  // namespace eng
