// Fades the node to nothing from the opacity it has at the start.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/FadeTo.h"

namespace eng {

class FadeOut : public FadeTo {
  public:
    static RefPtr<FadeOut> create(float duration) { return make<FadeOut>(duration); }
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

}  // namespace eng
