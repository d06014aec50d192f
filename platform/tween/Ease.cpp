/*
 * Turns progress into an eased value by using the enum's number as an index into a table of curve
 * functions. Progress at or beyond either end is answered before the table is read, so both ends
 * are exact whatever a curve's own rounding gives.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/Math.h"

namespace qb::platform {
namespace {

// Four parabolas of equal steepness, each moved to its own low point. At t = 0.5 the second
// applies: 7.5625 * (0.5 - 0.5455)^2 + 0.75 = 0.765625.
float bounce_out(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

using Curve = float (*)(float);
// Entries must follow the order of Ease; the assert below compares the count, not the order.
constexpr Curve kCurves[] = {
    [](float t) { return t; },
    [](float t) { return t * t; },
    [](float t) { return 1.0f - (1.0f - t) * (1.0f - t); },
    [](float t) { return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f; },
    [](float t) { return t * t * t; },
    [](float t) { return 1.0f - std::pow(1.0f - t, 3.0f); },
    [](float t) { return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f; },
    [](float t) { return t * t * t * t; },
    [](float t) { return 1.0f - std::pow(1.0f - t, 4.0f); },
    [](float t) { return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f; },
    [](float t) { return -(std::cos(kPi * t) - 1.0f) / 2.0f; },
    [](float t) {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    },
    [](float t) {
      constexpr float c4 = 2.0f * kPi / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    },
    bounce_out,
};
static_assert(std::size(kCurves) == static_cast<size_t>(Ease::BounceOut) + 1, "one curve per Ease");

}  // namespace

float ease(Ease curve, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return kCurves[static_cast<size_t>(curve)](t);
}

}  // namespace qb::platform
