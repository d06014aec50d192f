#pragma once

#include "platform/ui/Rect.h"

#include <glm/vec2.hpp>

namespace qb::platform {

// Maps the logical canvas (reference units, e.g. 720 x 1280) into a window (pixels or screen
// points) with a uniform scale, centred, with bars on the two sides that do not fit.
//   window = offset + logical * scale
class Letterbox {
 public:
  Letterbox() = default;
  // Both sizes must be positive; a zero window size yields scale 1 and no offset.
  static Letterbox fit(glm::ivec2 logical_size, glm::ivec2 window_size);

  float scale() const { return scale_; }
  glm::vec2 offset() const { return offset_; }
  glm::ivec2 logical_size() const { return logical_; }
  // The part of the window the canvas covers, rounded to whole window units.
  Rect destination() const;

  glm::vec2 to_logical(glm::vec2 window_point) const;
  glm::vec2 to_window(glm::vec2 logical_point) const;
  // True when the logical point lies on the canvas (not in a bar).
  bool on_canvas(glm::vec2 logical_point) const;
  // The nearest point on the canvas, for drags that leave it.
  glm::vec2 clamp(glm::vec2 logical_point) const;

 private:
  glm::ivec2 logical_{0, 0};
  float scale_ = 1.0f;
  glm::vec2 offset_{0.0f, 0.0f};
};

}  // namespace qb::platform
