#pragma once

#include <glm/vec2.hpp>

namespace qb::platform {

// An axis-aligned rectangle in reference units (x right, y down); (x, y) is the top-left corner.
struct RectF {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool empty() const { return w <= 0.0f || h <= 0.0f; }
  constexpr bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  constexpr bool operator==(const RectF&) const = default;

  // The overlap of two rectangles; empty (w or h 0) when they do not overlap.
  constexpr RectF intersect(const RectF& o) const {
    const float l = x > o.x ? x : o.x;
    const float t = y > o.y ? y : o.y;
    const float r = right() < o.right() ? right() : o.right();
    const float b = bottom() < o.bottom() ? bottom() : o.bottom();
    return {l, t, r > l ? r - l : 0.0f, b > t ? b - t : 0.0f};
  }
};

}  // namespace qb::platform
