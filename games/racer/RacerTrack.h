#pragma once
#include <vector>

#include "platform/engine/Math.h"

namespace qb::games::racer {

using platform::Vec2;

// The circuit as plain geometry: a closed centre line through rounded corners, the road's
// half width, and the poses of the gates across it. The scene builder draws the road and builds
// the walls and triggers from it; tests check the layout without a scene.
struct TrackLayout {
  std::vector<Vec2> corners;  // centre-line polygon in driving order, world units (at least 3)
  float corner_radius = 2.0f;  // radius of the arc that rounds each corner, world units
  float half_width = 1.4f;     // centre line to the road's edge, world units
  float arc_step = 10.0f;      // degrees of arc per centre-line piece
  Vec2 finish{0.0f};           // a point on the straight from the last corner to the first
};

// Where a gate crosses the road: its centre on the centre line and the driving direction there.
struct Gate {
  Vec2 centre{0.0f};
  float heading = 0.0f;  // degrees counter-clockwise from +x
};

class RacerTrack {
 public:
  explicit RacerTrack(TrackLayout layout);

  const TrackLayout& layout() const { return layout_; }
  // The centre line, closed (the last point joins the first), starting at the first corner's
  // arc: one point per straight's end and one per arc step.
  const std::vector<Vec2>& centre_line() const { return line_; }
  // Unit normals to the left of the driving direction, one per centre-line point.
  const std::vector<Vec2>& normals() const { return normals_; }
  // Which centre-line points lie on a corner's arc (kerbs are drawn there).
  const std::vector<bool>& on_arc() const { return on_arc_; }
  // One gate per corner, at the middle of its arc, in driving order.
  const std::vector<Gate>& corner_gates() const { return corner_gates_; }
  Gate finish_gate() const;
  // Signed turn of each corner in degrees (positive: to the left).
  const std::vector<float>& turns() const { return turns_; }

  // Distance from a point to the centre line.
  float distance_to_centre_line(Vec2 p) const;
  // Length of the closed centre line.
  float length() const;

 private:
  TrackLayout layout_;
  std::vector<Vec2> line_;
  std::vector<Vec2> normals_;
  std::vector<bool> on_arc_;
  std::vector<Gate> corner_gates_;
  std::vector<float> turns_;
};

// The circuit of the Racer scene: six corners (one of them a right-hander after a long left),
// the finish on the bottom straight, driven counter-clockwise.
TrackLayout racer_circuit();

}  // namespace qb::games::racer
