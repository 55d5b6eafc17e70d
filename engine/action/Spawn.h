// Runs its parts together; it lasts as long as the longest. Instant parts act once, in
// list order.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace eng {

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

}  // namespace eng
