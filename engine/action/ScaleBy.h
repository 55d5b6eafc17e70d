// Multiplies the scale the node has when the action starts.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ScaleTo.h"

namespace eng {

class ScaleBy : public ScaleTo {
  public:
    static RefPtr<ScaleBy> create(float duration, float factor) {
        return make<ScaleBy>(duration, factor, factor);
    }
    static RefPtr<ScaleBy> create(float duration, float fx, float fy) {
        return make<ScaleBy>(duration, fx, fy);
    }
    ScaleBy(float duration, float fx, float fy)
        : ScaleTo(duration, fx, fy), factorX_(fx), factorY_(fy) {}
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(duration_, factorX_, factorY_); }

  private:
    float factorX_, factorY_;
};

}  // namespace eng
