// Easing: a timed action run through a curve of its progress. The curves are plain
// functions (Easing::) so they can be checked at sample points; every curve maps 0 to 0 and
// 1 to exactly 1, so the eased action still lands on its end value.
// Depends on action/Action. Main thread only (the curves: any thread).
#pragma once

#include "engine/action/Action.h"

namespace eng {

namespace Easing {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float elasticOut(float t, float period);
float exponentialIn(float t, float unused = 0);
float exponentialOut(float t, float unused = 0);
float backOut(float t, float unused = 0);
float sineIn(float t, float unused = 0);
float sineOut(float t, float unused = 0);
float sineInOut(float t, float unused = 0);
}  // namespace Easing

// Runs `inner` with its progress passed through Curve(t, parameter).
class ActionEase : public ActionInterval {
  public:
    using Curve = float (*)(float, float);
    ActionEase(RefPtr<FiniteTimeAction> inner, Curve curve, float parameter)
        : ActionInterval(inner ? inner->duration() : 0),
          inner_(std::move(inner)),
          curve_(curve),
          parameter_(parameter) {}

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override {
        return make<ActionEase>(inner_ ? inner_->cloneFinite() : nullptr, curve_, parameter_);
    }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<FiniteTimeAction> inner_;
    Curve curve_;
    float parameter_;
};

// EaseIn::create(action, rate) and the like, each with its curve's usual parameter.
template <ActionEase::Curve C, float DefaultParameter>
class EaseWith : public ActionEase {
  public:
    static RefPtr<EaseWith> create(RefPtr<FiniteTimeAction> action,
                                   float parameter = DefaultParameter) {
        return make<EaseWith>(std::move(action), parameter);
    }
    EaseWith(RefPtr<FiniteTimeAction> action, float parameter)
        : ActionEase(std::move(action), C, parameter) {}
};

using EaseIn = EaseWith<&Easing::in, 2.0f>;
using EaseOut = EaseWith<&Easing::out, 2.0f>;
using EaseInOut = EaseWith<&Easing::inOut, 2.0f>;
using EaseElasticOut = EaseWith<&Easing::elasticOut, 0.3f>;
using EaseExponentialIn = EaseWith<&Easing::exponentialIn, 0.0f>;
using EaseExponentialOut = EaseWith<&Easing::exponentialOut, 0.0f>;
using EaseBackOut = EaseWith<&Easing::backOut, 0.0f>;
using EaseSineIn = EaseWith<&Easing::sineIn, 0.0f>;
using EaseSineOut = EaseWith<&Easing::sineOut, 0.0f>;
using EaseSineInOut = EaseWith<&Easing::sineInOut, 0.0f>;

}  // namespace eng
