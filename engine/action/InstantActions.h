// The actions that act at once: show, hide, toggle visibility, remove from the parent,
// place, and the calls.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace eng {

// Makes the node visible at once.
class Show : public ActionInstant {
  public:
    static RefPtr<Show> create() { return make<Show>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

// Hides the node at once.
class Hide : public ActionInstant {
  public:
    static RefPtr<Hide> create() { return make<Hide>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

// Flips the node's visibility at once.
class ToggleVisibility : public ActionInstant {
  public:
    static RefPtr<ToggleVisibility> create() { return make<ToggleVisibility>(); }
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(); }
};

// Removes the node from its parent (with clean-up by default); the node lives on until
// the action manager's step returns.
class RemoveSelf : public ActionInstant {
  public:
    static RefPtr<RemoveSelf> create(bool cleanup = true) { return make<RemoveSelf>(cleanup); }
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(cleanup_); }

  private:
    bool cleanup_;
};

// Puts the node at a position at once.
class Place : public ActionInstant {
  public:
    static RefPtr<Place> create(Vec2 position) { return make<Place>(position); }
    explicit Place(Vec2 position) : position_(position) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(position_); }

  private:
    Vec2 position_;
};

// Calls a function when reached (once per run; in a sequence, exactly when the sequence
// gets there, even inside a long frame).
class CallFunc : public ActionInstant {
  public:
    static RefPtr<CallFunc> create(std::function<void()> fn) {
        return make<CallFunc>(std::move(fn));
    }
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(fn_); }

  private:
    std::function<void()> fn_;
};

// Calls a function with the node that runs the action; the node stays alive during the
// call even if the call removes it.
class CallFuncN : public ActionInstant {
  public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn) {
        return make<CallFuncN>(std::move(fn));
    }
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(fn_); }

  private:
    std::function<void(Node*)> fn_;
};

}  // namespace eng
