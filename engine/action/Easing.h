// Easing curves: functions of an action's progress t, each mapping 0 to 0 and 1 to exactly
// 1 (so an eased action still lands on its end value); the parameter is the curve's rate or
// period where it has one. No dependencies; any thread.
#pragma once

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

}  // namespace eng
