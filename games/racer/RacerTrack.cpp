/*
 * Rounds a polygon of corners into a closed centre line and derives the gate poses from the same
 * arcs. The constructor does this once, and the other methods only read the result. line_,
 * normals_ and on_arc_ share one index, so a point added to one needs an entry in the others.
 * Piece i runs from point i to point i + 1, and the last piece returns to point 0.
 */
#include "games/racer/RacerTrack.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace qb::games::racer {

namespace {
using platform::kDeg2Rad;
constexpr float kRad2Deg = 1.0f / kDeg2Rad;

Vec2 left_of(Vec2 d) { return {-d.y, d.x}; }

float heading_of(Vec2 d) { return std::atan2(d.y, d.x) * kRad2Deg; }

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Clamping keeps the nearest point between a and b. When both coincide, t is 0 and the distance
  // is measured to a.
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}
}  // namespace

RacerTrack::RacerTrack(TrackLayout layout) : layout_(std::move(layout)) {
  const std::vector<Vec2>& c = layout_.corners;
  assert(c.size() >= 3 && "a circuit needs at least three corners");
  assert(layout_.arc_step > 0.0f && "arc_step must be positive");
  const std::size_t n = c.size();
  const float r = layout_.corner_radius;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 prev = c[(i + n - 1) % n];
    const Vec2 at = c[i];
    const Vec2 next = c[(i + 1) % n];
    const Vec2 d_in = glm::normalize(at - prev);
    const Vec2 d_out = glm::normalize(next - at);
    const float turn = std::atan2(cross(d_in, d_out), glm::dot(d_in, d_out));  // radians, + left
    turns_.push_back(turn * kRad2Deg);
    const float side = turn >= 0.0f ? 1.0f : -1.0f;
    // The arc begins this far before the corner. With radius 2 and the 90 degree turn at (5, 9) it
    // is 2 * tan(45) = 2, so the arc starts at (5, 7) round the centre (3, 7).
    const float tangent = r * std::tan(0.5f * std::fabs(turn));
    const Vec2 arc_start = at - d_in * tangent;
    const Vec2 centre = arc_start + left_of(d_in) * (side * r);
    // Rounded up, so no piece turns more than arc_step: 40 degrees at a step of 15 gives 3 pieces
    // and 4 points.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) * kRad2Deg / layout_.arc_step)));
    for (int k = 0; k <= steps; ++k) {
      const float a = turn * static_cast<float>(k) / static_cast<float>(steps);
      // The point of the arc after turning by a: the start's offset from the centre, turned.
      const Vec2 from = arc_start - centre;
      const float ca = std::cos(a);
      const float sa = std::sin(a);
      line_.push_back(centre + Vec2{from.x * ca - from.y * sa, from.x * sa + from.y * ca});
      const Vec2 dir{d_in.x * ca - d_in.y * sa, d_in.x * sa + d_in.y * ca};
      normals_.push_back(left_of(dir));
      on_arc_.push_back(true);
    }
    const Vec2 mid_dir = glm::normalize(d_in + d_out);
    // The gate sits on the road, not on the polygon's corner: for (5, 9) it is at about (4.41,
    // 8.41), heading 135 degrees.
    const Vec2 apex = centre - left_of(mid_dir) * (side * r);
    corner_gates_.push_back({apex, heading_of(mid_dir)});
  }
  // The last point of each arc begins that corner's straight: it is not part of a kerb.
  std::size_t index = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Must give the same count as the first loop, or the wrong points are cleared.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::fabs(turns_[i]) / layout_.arc_step)));
    index += static_cast<std::size_t>(steps);
    on_arc_[index] = false;
    ++index;
  }
}

Gate RacerTrack::finish_gate() const {
  const std::vector<Vec2>& c = layout_.corners;
  const Vec2 d = glm::normalize(c.front() - c.back());
  return {layout_.finish, heading_of(d)};
}

float RacerTrack::distance_to_centre_line(Vec2 p) const {
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < line_.size(); ++i) {
    best = std::min(best, distance_to_segment(p, line_[i], line_[(i + 1) % line_.size()]));
  }
  return best;
}

float RacerTrack::length() const {
  float total = 0.0f;
  for (std::size_t i = 0; i < line_.size(); ++i) total += glm::length(line_[(i + 1) % line_.size()] - line_[i]);
  return total;
}

TrackLayout racer_circuit() {
  TrackLayout t;
  // Neighbouring arcs must fit on the straight they share. Between (-5, 9) and (0, 4) they take
  // 4.83 + 2 = 6.83 of 7.07 units, so the radius has little room to grow.
  t.corners = {{5.0f, -9.0f}, {5.0f, 9.0f}, {-5.0f, 9.0f}, {0.0f, 4.0f}, {-4.0f, 0.0f}, {-4.0f, -9.0f}};
  t.corner_radius = 2.0f;
  t.half_width = 1.4f;
  t.arc_step = 15.0f;
  t.finish = {0.5f, -9.0f};
  return t;
}

}  // namespace qb::games::racer
