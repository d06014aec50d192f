#pragma once
#include "platform/engine/Math.h"

namespace qb::platform {

// An axis-aligned rectangle in screen reference units: origin top left, x right, y down; (x, y) is
// the top-left corner. The UI's layout and the drawing layer share it.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr Vec2 position() const { return {x, y}; }
  constexpr Vec2 size() const { return {w, h}; }
  constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr bool empty() const { return w <= 0.0f || h <= 0.0f; }
  // Edges included on the top and left, excluded on the right and bottom, so two rects that share
  // an edge never both contain a point.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  // The point at `normalized` (0,0 = top left, 1,1 = bottom right).
  constexpr Vec2 point_at(Vec2 normalized) const { return {x + w * normalized.x, y + h * normalized.y}; }
  // The overlap of two rectangles; empty (w or h 0) when they do not overlap.
  constexpr Rect intersect(const Rect& o) const {
    const float l = x > o.x ? x : o.x;
    const float t = y > o.y ? y : o.y;
    const float r = right() < o.right() ? right() : o.right();
    const float b = bottom() < o.bottom() ? bottom() : o.bottom();
    return {l, t, r > l ? r - l : 0.0f, b > t ? b - t : 0.0f};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace qb::platform
