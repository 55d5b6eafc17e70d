// The actions on a node's look: fades of its opacity and a tint of its colour.
// Depends on action/, scene/Node. Main thread only.
#pragma once

#include <cstdint>

#include "engine/action/Action.h"
#include "engine/base/Color.h"

namespace eng {

// Fades the node from the opacity it has at the start to a given one (0..255).
class FadeTo : public ActionInterval {
  public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity) {
        return make<FadeTo>(duration, opacity);
    }
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(duration_, to_); }

    // One colour channel at progress t, exactly `to` at t = 1 (shared with TintTo).
    static std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, float t);

  protected:
    std::uint8_t to_;
    std::uint8_t from_ = 255;
};

// Fades the node to full opacity from the opacity it has at the start.
class FadeIn : public FadeTo {
  public:
    static RefPtr<FadeIn> create(float duration) { return make<FadeIn>(duration); }
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

// Fades the node to nothing from the opacity it has at the start.
class FadeOut : public FadeTo {
  public:
    static RefPtr<FadeOut> create(float duration) { return make<FadeOut>(duration); }
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    RefPtr<Action> clone() const override { return create(duration_); }
};

// Tints the node from its colour at the start to a given colour.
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
