// Fades the node to full opacity from the opacity it has at the start.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/FadeTo.h"

namespace eng {

class FadeIn : public FadeTo {
  public:
    static RefPtr<FadeIn> create(float duration) { return make<FadeIn>(duration); }
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

}  // namespace eng
