// Easing: runs a timed action with its progress passed through a curve (Easing.h).
// EaseIn::create(action, rate) and the other named easings are this with a fixed curve and
// its usual parameter. Depends on action/ActionInterval. Main thread only.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/action/Easing.h"

namespace eng {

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
