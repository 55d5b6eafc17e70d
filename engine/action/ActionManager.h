// Runs the actions of every node: one step per frame with the scheduler's scaled dt (it is
// itself a scheduler target at system priority, so pausing all targets pauses every action).
// Actions and nodes may be added, stopped or removed from inside an action's step (a call
// that removes its own node, a sequence that stops all actions): the node and the action
// stay alive until that step returns. Depends on action/Action, scene/Node. Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

class ActionManager : public Ref {
  public:
    ActionManager();
    ~ActionManager() override;

    // paused: the action waits until resumeTarget (for nodes not running yet).
    void addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    // Steps every running action by dt scaled seconds.
    void update(float dt);

  private:
    struct Element {
        Node* target = nullptr;
        bool paused = false;
        bool dead = false;
        // Most nodes run one action: it sits in the element, the rest in `more`. Null slots
        // are removed after the frame.
        RefPtr<Action> first;
        std::vector<RefPtr<Action>> more;

        std::size_t size() const { return first || !more.empty() ? 1 + more.size() : 0; }
        RefPtr<Action>& slot(std::size_t i) { return i == 0 ? first : more[i - 1]; }
        void push(RefPtr<Action> a);
        void dropEmptySlots();
        template <class F>
        void forEach(F&& f) const {
            if (first) f(first.get());
            for (auto& a : more)
                if (a) f(a.get());
        }
    };

    Element* find(Node* target);
    const Element* find(Node* target) const;
    void removeAt(Element& e, std::size_t index);
    // Drops emptied slots and elements; only between frames' steps, so indices stay valid
    // while actions run and tearing down many nodes stays linear.
    void compact();

    std::vector<Element> elements_;
    std::unordered_map<Node*, std::size_t> index_;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace eng
