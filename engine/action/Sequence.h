// Runs its parts one after the other. A long frame that spans several parts finishes each
// of them in order (every call in it happens) and carries the overshoot into the next.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace eng {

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

}  // namespace eng
