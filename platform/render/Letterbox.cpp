/*
 * Computes one scale and offset from the two sizes, then uses that pair for conversions in both
 * directions, so drawing and pointer input agree. Canvas tests and clamping work in logical units,
 * so window points must be converted first.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/common.hpp>

namespace qb::platform {

Letterbox Letterbox::fit(glm::ivec2 logical_size, glm::ivec2 window_size) {
  assert(logical_size.x > 0 && logical_size.y > 0 && "logical size must be positive");
  Letterbox box;
  box.logical_ = logical_size;
  // Returns before the scale is computed: a zero scale would make to_logical divide by zero. The
  // logical size is already stored, so on_canvas and clamp still work.
  if (window_size.x <= 0 || window_size.y <= 0) {
    return box;
  }
  const float sx = static_cast<float>(window_size.x) / static_cast<float>(logical_size.x);
  const float sy = static_cast<float>(window_size.y) / static_cast<float>(logical_size.y);
  // The smaller ratio makes both axes fit. For 720 x 1280 in 1920 x 1080 the ratios are 2.667 and
  // 0.84375, so the height decides and the canvas is 607.5 wide.
  box.scale_ = std::min(sx, sy);
  const glm::vec2 used = glm::vec2(logical_size) * box.scale_;
  // Whole-unit offsets keep the canvas edges on pixel boundaries.
  box.offset_ = glm::floor((glm::vec2(window_size) - used) * 0.5f);
  return box;
}

Rect Letterbox::destination() const {
  // Rounds the size while the conversions keep the exact scale, so a 607.5 wide canvas is drawn
  // 608 wide.
  const glm::vec2 size = glm::round(glm::vec2(logical_) * scale_);
  return {offset_.x, offset_.y, size.x, size.y};
}

glm::vec2 Letterbox::to_logical(glm::vec2 window_point) const { return (window_point - offset_) / scale_; }

glm::vec2 Letterbox::to_window(glm::vec2 logical_point) const { return offset_ + logical_point * scale_; }

bool Letterbox::on_canvas(glm::vec2 p) const {
  // The far edges count as inside, so a point returned by clamp passes this test.
  return p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(logical_.x) &&
         p.y <= static_cast<float>(logical_.y);
}

glm::vec2 Letterbox::clamp(glm::vec2 p) const { return glm::clamp(p, glm::vec2(0.0f), glm::vec2(logical_)); }

}  // namespace qb::platform
