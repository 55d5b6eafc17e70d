// Puts the node at a position at once.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInstant.h"
#include "engine/base/Geometry.h"

namespace eng {

class Place : public ActionInstant {
  public:
    static RefPtr<Place> create(Vec2 position) { return make<Place>(position); }
    explicit Place(Vec2 position) : position_(position) {}
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(position_); }

  private:
    Vec2 position_;
};

}  // namespace eng
