#pragma once
#include "platform/engine/Math.h"

namespace qb::platform {

// Space kept free inside a parent rect, reference units.
struct Margins {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  constexpr Margins() = default;
  constexpr Margins(float all) : left(all), top(all), right(all), bottom(all) {}  // NOLINT
  constexpr Margins(float horizontal, float vertical)
      : left(horizontal), top(vertical), right(horizontal), bottom(vertical) {}
  constexpr Margins(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
};

// The nine points of a rect an element can hang from; the element's pivot is the same point of
// itself, so "TopRight" puts the element's top-right corner at the parent's top-right corner.
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Normalized position of an anchor point (0,0 = top left).
constexpr Vec2 anchor_point(Anchor a) {
  constexpr Vec2 kPoints[] = {{0, 0},    {0.5f, 0}, {1, 0},    {0, 0.5f}, {0.5f, 0.5f},
                              {1, 0.5f}, {0, 1},    {0.5f, 1}, {1, 1}};
  return kPoints[static_cast<int>(a)];
}

// How an element sits in its parent: the RectTransform fields in one value, with the placements
// screens use most. Offsets are in reference units, y down.
struct Placement {
  Vec2 anchor_min{0.5f};
  Vec2 anchor_max{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchored_position{0.0f};
  Vec2 size_delta{100.0f};

  // Fills the parent, keeping `margins` free.
  static Placement stretch(Margins margins = {}) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f},
            {(margins.left - margins.right) * 0.5f, (margins.top - margins.bottom) * 0.5f},
            {-(margins.left + margins.right), -(margins.top + margins.bottom)}};
  }
  static Placement fill() { return stretch({}); }
  // A full-width band along the top of the parent, `margin` from the top and the sides.
  static Placement top(float height, float margin = 0.0f) { return top(height, margin, margin); }
  // The same, `offset` down from the top and `side_margin` from each side.
  static Placement top(float height, float offset, float side_margin) {
    return {{0, 0}, {1, 0}, {0.5f, 0}, {0, offset}, {-2 * side_margin, height}};
  }
  static Placement bottom(float height, float margin = 0.0f) { return bottom(height, margin, margin); }
  static Placement bottom(float height, float offset, float side_margin) {
    return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -offset}, {-2 * side_margin, height}};
  }
  // A full-height band along the left or right side (`offset` from that side, `end_margin` from
  // the top and bottom).
  static Placement left(float width, float margin = 0.0f) { return left(width, margin, margin); }
  static Placement left(float width, float offset, float end_margin) {
    return {{0, 0}, {0, 1}, {0, 0.5f}, {offset, 0}, {width, -2 * end_margin}};
  }
  static Placement right(float width, float margin = 0.0f) { return right(width, margin, margin); }
  static Placement right(float width, float offset, float end_margin) {
    return {{1, 0}, {1, 1}, {1, 0.5f}, {-offset, 0}, {width, -2 * end_margin}};
  }
  // A fixed size centred in the parent, moved by (dx, dy).
  static Placement centered(float w, float h, float dx = 0.0f, float dy = 0.0f) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {dx, dy}, {w, h}};
  }
  // A fixed size hanging from one of the nine anchor points, moved by `offset`
  // (positive x right, positive y down).
  static Placement at(Anchor anchor, Vec2 size, Vec2 offset = Vec2{0.0f}) {
    const Vec2 p = anchor_point(anchor);
    return {p, p, p, offset, size};
  }
  // A fixed-size element for a layout group to place (the group overrides anchors and position).
  static Placement sized(float w, float h) { return centered(w, h); }
  // A horizontal band across the parent from `from` to `to` (fractions of its height), with
  // horizontal margins: for splitting a screen into rows.
  static Placement rows(float from, float to, float side_margin = 0.0f) {
    return {{0, from}, {1, to}, {0.5f, 0.5f}, {0, 0}, {-2 * side_margin, 0}};
  }
  // A vertical band from `from` to `to` (fractions of the parent's width).
  static Placement columns(float from, float to, float vertical_margin = 0.0f) {
    return {{from, 0}, {to, 1}, {0.5f, 0.5f}, {0, 0}, {0, -2 * vertical_margin}};
  }
};

}  // namespace qb::platform
