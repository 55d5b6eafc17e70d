// Actions on a node's look: fade to an opacity (fade in = to 255, fade out = to 0, each from
// the opacity the node has when it starts) and tint to a colour. Exact end values at t = 1.
// Depends on action/Action, scene/Node. Main thread only.
#pragma once

#include <cstdint>

#include "engine/action/Action.h"
#include "engine/base/Color.h"

namespace eng {

class FadeTo : public ActionInterval {
  public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity) {
        return make<FadeTo>(duration, opacity);
    }
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, to_); }

  protected:
    std::uint8_t to_;
    std::uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static RefPtr<FadeIn> create(float duration) { return make<FadeIn>(duration); }
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

class FadeOut : public FadeTo {
  public:
    static RefPtr<FadeOut> create(float duration) { return make<FadeOut>(duration); }
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

class TintTo : public ActionInterval {
  public:
    static RefPtr<TintTo> create(float duration, Color3B color) {
        return make<TintTo>(duration, color);
    }
    TintTo(float duration, Color3B color) : ActionInterval(duration), to_(color) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, to_); }

  private:
    Color3B to_;
    Color3B from_;
};

}  // namespace eng
