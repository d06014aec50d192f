#pragma once
#ifndef QB_INTERNALS_PHYSICS
#error "platform/physics/detail/Reshape.h is private to platform/physics: use the physics components"
#endif
// Which shapes the world can hold, and telling a reshaped collider from a scaled one, alike in both
// dimensions: a shape whose sizes and offset are all the built ones times one factor is rescaled in
// place by the world, so its contacts go on without exit and enter.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/vector_relational.hpp>
#include <vector>

namespace qb::platform::physics_detail {

// Shapes thinner than this in any direction stay out of the world (an object scaled to 0 while it
// pops in, a ball shrunk away) until they grow.
inline constexpr float kMinExtent = 1.0e-4f;

// Equal within a relative 1e-5 (absolute below 1).
inline bool near(float want, float have) {
  return std::abs(want - have) <= 1.0e-5f * std::max(1.0f, std::abs(want));
}
template <glm::length_t N>
bool near(glm::vec<N, float> want, glm::vec<N, float> have) {
  for (glm::length_t i = 0; i < N; ++i) {
    if (!near(want[i], have[i])) return false;
  }
  return true;
}

// The factor from `base` to `want` read at the coordinate of largest magnitude among the points (the
// most precise one); 0 when every coordinate is 0. The lists have the same length.
template <class Point>
float ratio_at_largest(const std::vector<Point>& base, const std::vector<Point>& want) {
  float best = 0.0f;
  float s = 0.0f;
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (glm::length_t k = 0; k < Point::length(); ++k) {
      if (std::abs(base[i][k]) > std::abs(best)) {
        best = base[i][k];
        s = want[i][k] / best;
      }
    }
  }
  return s;
}

// Whether every point of `want` is its `base` point times s.
template <class Point>
bool all_scaled(const std::vector<Point>& base, const std::vector<Point>& want, float s) {
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (!near(want[i], base[i] * s)) return false;
  }
  return true;
}

}  // namespace qb::platform::physics_detail
