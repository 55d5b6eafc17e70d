// Easing: curves of an action's progress t, each mapping 0 to 0 and 1 to exactly 1 (so an
// eased action still lands on its end value), and ActionEase, which runs a timed action
// with its progress passed through one. EaseIn::create(action, rate) and the other named
// easings are ActionEase with a fixed curve and its usual parameter.
// Depends on action/ (the curves on nothing). The curves: any thread; the actions: main
// thread only.
#pragma once

#include "engine/action/Action.h"

namespace eng {

// The curves; the parameter is the curve's rate or period where it has one.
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
    void prefetchParts(int depth) const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<FiniteTimeAction> inner_;
    Curve curve_;
    float parameter_;
};

// EaseIn::create(action, rate) and the like, each with its curve's usual parameter (given
// in thousandths: float template parameters are beyond some compilers we build with).
template <ActionEase::Curve C, int DefaultParameterMilli>
class EaseWith : public ActionEase {
  public:
    static RefPtr<EaseWith> create(RefPtr<FiniteTimeAction> action,
                                   float parameter = DefaultParameterMilli / 1000.0f) {
        return make<EaseWith>(std::move(action), parameter);
    }
    EaseWith(RefPtr<FiniteTimeAction> action, float parameter)
        : ActionEase(std::move(action), C, parameter) {}
};

using EaseIn = EaseWith<&Easing::in, 2000>;
using EaseOut = EaseWith<&Easing::out, 2000>;
using EaseInOut = EaseWith<&Easing::inOut, 2000>;
using EaseElasticOut = EaseWith<&Easing::elasticOut, 300>;
using EaseExponentialIn = EaseWith<&Easing::exponentialIn, 0>;
using EaseExponentialOut = EaseWith<&Easing::exponentialOut, 0>;
using EaseBackOut = EaseWith<&Easing::backOut, 0>;
using EaseSineIn = EaseWith<&Easing::sineIn, 0>;
using EaseSineOut = EaseWith<&Easing::sineOut, 0>;
using EaseSineInOut = EaseWith<&Easing::sineInOut, 0>;

}  // namespace eng
