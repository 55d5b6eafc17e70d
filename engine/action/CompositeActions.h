// The actions made of actions: delay, sequence, spawn, repeat, repeat forever.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"

namespace eng {

// Waits: an action that does nothing for its duration.
class DelayTime : public ActionInterval {
  public:
    static RefPtr<DelayTime> create(float seconds) { return make<DelayTime>(seconds); }
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
    void update(float) override {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

// Runs its parts one after the other. A long frame that spans several parts finishes each
// of them in order (every call in it happens) and carries the overshoot into the next.
class Sequence : public ActionInterval {
  public:
    using Parts = std::vector<RefPtr<FiniteTimeAction>>;
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> parts) {
        return make<Sequence>(Parts(parts));
    }
    static RefPtr<Sequence> create(Parts parts) { return make<Sequence>(std::move(parts)); }
    explicit Sequence(Parts parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    Parts parts_;  // null entries are dropped
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its parts together; it lasts as long as the longest. Instant parts act once, in
// list order.
class Spawn : public ActionInterval {
  public:
    using Parts = std::vector<RefPtr<FiniteTimeAction>>;
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> parts) {
        return make<Spawn>(Parts(parts));
    }
    static RefPtr<Spawn> create(Parts parts) { return make<Spawn>(std::move(parts)); }
    explicit Spawn(Parts parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        float duration = 0;
        bool finished = false;
    };
    Part* begin() { return count_ <= kFew ? few_.data() : many_.data(); }
    Part* end() { return begin() + count_; }
    const Part* begin() const { return count_ <= kFew ? few_.data() : many_.data(); }
    const Part* end() const { return begin() + count_; }

    // Up to kFew parts live inside the spawn itself, so a step reaches them without first
    // loading another buffer.
    static constexpr std::size_t kFew = 4;
    std::size_t count_ = 0;
    std::array<Part, kFew> few_;
    std::vector<Part> many_;
};

// Runs an action N times back to back, carrying the overshoot of each run into the next.
class Repeat : public ActionInterval {
  public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times) {
        return make<Repeat>(std::move(action), times);
    }
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned done_ = 0;
    bool innerRunning_ = false;
};

// Runs an action again and again, each run starting with the time left over from the last;
// never done: stop it (or its node's actions) to end it.
class RepeatForever : public Action {
  public:
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action) {
        return make<RepeatForever>(std::move(action));
    }
    explicit RepeatForever(RefPtr<FiniteTimeAction> action) : inner_(std::move(action)) {}

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RefPtr<Action> clone() const override;
    void prefetchParts(int depth) const override;

  private:
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace eng
