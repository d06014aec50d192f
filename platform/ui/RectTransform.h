#pragma once
#include "platform/ui/UiPart.h"
#include "platform/engine/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Placement.h"

namespace qb::platform {

// The layout of a UI element inside its parent's rect (the screen, for a Canvas root).
//
// The anchors pick two points of the parent rect (normalized, (0,0) = top left); the element's size
// is their span plus size_delta, and its pivot (normalized in the element) sits at
// anchored_position from the anchors' reference point (the anchors' box at the pivot's fraction).
// Equal anchors give a fixed-size element; anchors at opposite corners stretch it.
//
// The object's Transform adds a visual offset on top: local_position x/y moves the element and
// its children (reference units, y down) and local_scale x/y scales them about the pivot. Tweens
// use this for slides and pops; screen_rect() includes it, rect() does not.
class RectTransform : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::RectTransform; }

  Vec2 anchor_min{0.5f};
  Vec2 anchor_max{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchored_position{0.0f};  // reference units, y down
  Vec2 size_delta{100.0f};       // reference units
  // The layout check leaves this element and everything below it out (decorations that overhang
  // or overlap on purpose).
  bool layout_free = false;

  // The laid-out rectangle, screen reference units.
  Rect rect() const;
  // Where the element is drawn and hit: rect() moved and scaled by the Transforms of this element
  // and its UI ancestors.
  Rect screen_rect() const;
  // The rect this element is laid out in: the parent element's rect, or the whole screen.
  Rect parent_rect() const;
  // The nearest ancestor with a RectTransform, below the Canvas; nullptr for a Canvas root.
  RectTransform* parent_rect_transform() const;

  // Fills the parent keeping `margins` free.
  void set_stretch(Margins margins = {});
  // A fixed `size` whose `pivot` is `pos` away from the parent's `anchor` point.
  void set_fixed(Vec2 anchor, Vec2 pivot_point, Vec2 pos, Vec2 size);
  void apply(const Placement& placement);
  Placement placement() const { return {anchor_min, anchor_max, pivot, anchored_position, size_delta}; }

  // Sets the size while keeping the anchors (size_delta for the span the anchors give).
  void set_size(Vec2 size);

  // A point mapping p -> offset + scale * p, the visual transform of an element's subtree.
  struct VisualMap {
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    Vec2 apply(Vec2 p) const { return offset + scale * p; }
    Rect apply(const Rect& r) const;
  };
  VisualMap visual_map() const;
  // This element's own move and scale about its pivot, for a layout rect `r` of it.
  VisualMap local_map(const Rect& r) const;
  static VisualMap compose(const VisualMap& outer, const VisualMap& inner) {
    return {outer.scale * inner.scale, outer.offset + outer.scale * inner.offset};
  }
  // The layout rect inside a given parent rect (walks top-down through a tree cheaply).
  Rect rect_in(const Rect& parent) const { return resolve(placement(), parent); }

  // The layout rect for a placement inside a parent rect (the maths of rect(), for tests and tools).
  static Rect resolve(const Placement& placement, const Rect& parent);
};

}  // namespace qb::platform
