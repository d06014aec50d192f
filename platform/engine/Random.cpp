/*
 * Draws integers and floats from one shared engine, so each draw shifts what later ones return.
 */
#include "platform/engine/Random.h"

#include <algorithm>

namespace qb::platform {

int Random::range(int a, int b) {
  if (a == b) return a;
  // The distribution includes both ends: range(-1, -3) draws from [-2, -1], and range(1, 4) from
  // [1, 3].
  std::uniform_int_distribution<int> d(a < b ? a : b + 1, a < b ? b - 1 : a);
  return d(engine_);
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] inclusive of both ends.
  const auto bits = static_cast<std::uint32_t>(engine_() >> 40);
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::range(float min, float max) {
  if (max < min) std::swap(min, max);
  return std::min(max, min + (max - min) * value());
}

}  // namespace qb::platform
