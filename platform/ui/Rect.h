#pragma once
#include "platform/engine/Math.h"

namespace qb::platform {

// An axis-aligned rectangle in screen reference units: origin top left, y down.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  Vec2 position() const { return {x, y}; }
  Vec2 size() const { return {w, h}; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  // Edges included on the top and left, excluded on the right and bottom, so two rects that share
  // an edge never both contain a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  // The point at `normalized` (0,0 = top left, 1,1 = bottom right).
  Vec2 point_at(Vec2 normalized) const { return {x + w * normalized.x, y + h * normalized.y}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace qb::platform
