// The bases of every action: Action, something a node runs over time through the action
// manager, stepped with scaled seconds until it is done; FiniteTimeAction, one with a
// duration; ActionInstant and ActionInterval, its two kinds.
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
    // Asks the memory system for the objects `depth` levels below this one (0: the direct
    // parts), so the action manager can start loading a node's actions a few nodes ahead.
    // Only a hint; composites override it.
    virtual void prefetchParts(int depth) const {}
    // The hint for one action object: actions span up to two cache lines.
    static void prefetch(const Action* a) {
        __builtin_prefetch(a);
        __builtin_prefetch(reinterpret_cast<const char*>(a) + 64);
    }
    // For composites: the part itself at depth 0, else what lies below it.
    static void prefetchPart(const Action* part, int depth) {
        if (!part) return;
        if (depth == 0)
            prefetch(part);
        else
            part->prefetchParts(depth - 1);
    }

    Node* target() const { return target_; }
    Node* originalTarget() const { return originalTarget_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration, driven by its progress t in 0..1. Composites (sequence,
// spawn, repeat, easing) drive their parts through update(t), so every part reaches t = 1
// exactly once and lands on its end value.
class FiniteTimeAction : public Action {
  public:
    float duration() const { return duration_; }
    // Seconds run since the start; may exceed the duration by the last step's overshoot.
    double elapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    // t is the progress in 0..1 (an easing may pass values outside it); at t = 1 the action
    // sets its exact end value.
    virtual void update(float t) = 0;

    RefPtr<FiniteTimeAction> cloneFinite() const;

  protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
};

// The base of actions that act at once (show, hide, call, remove): duration 0, they act
// in update(t).
class ActionInstant : public FiniteTimeAction {
  protected:
    ActionInstant() : FiniteTimeAction(0) {}
};

// The base of actions that take time (moves, fades, delays, composites); named so that
// signatures needing a timed action say so.
class ActionInterval : public FiniteTimeAction {
  protected:
    using FiniteTimeAction::FiniteTimeAction;
};

}  // namespace eng
