// Removes the node from its parent (with clean-up by default); the node lives on until
// the action manager's step returns.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInstant.h"

namespace eng {

class RemoveSelf : public ActionInstant {
  public:
    static RefPtr<RemoveSelf> create(bool cleanup = true) { return make<RemoveSelf>(cleanup); }
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(cleanup_); }

  private:
    bool cleanup_;
};

}  // namespace eng
