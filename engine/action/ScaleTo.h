// Scales the node to a scale (uniform or per axis), ending exactly on it.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"

namespace eng {

class ScaleTo : public ActionInterval {
  public:
    static RefPtr<ScaleTo> create(float duration, float scale) {
        return make<ScaleTo>(duration, scale, scale);
    }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy) {
        return make<ScaleTo>(duration, sx, sy);
    }
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }

  protected:
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

}  // namespace eng
