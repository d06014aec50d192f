/*
 * Finds an element's rectangle by climbing to its nearest ancestor rect and resolving the anchors
 * against that, up to the screen. Results are not stored, so each call repeats the climb and sees
 * the current parents and screen size. Layout and visual transform stay apart until screen_rect()
 * puts the laid-out rect through the composed maps.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace qb::platform {

Rect RectTransform::resolve(const Placement& s, const Rect& parent) {
  const Vec2 a_min = parent.point_at(s.anchor_min);
  const Vec2 a_max = parent.point_at(s.anchor_max);
  const Vec2 size = (a_max - a_min) + s.size_delta;
  // With x from 100 to 500, anchors 0.5 and 1, pivot 1, position -10 and size_delta -20, the width
  // is 200 - 20 = 180, the reference 500 and the left edge 500 - 10 - 180 = 310.
  const Vec2 reference = a_min + (a_max - a_min) * s.pivot;
  const Vec2 origin = reference + s.anchored_position - s.pivot * size;
  return {origin.x, origin.y, size.x, size.y};
}

RectTransform* RectTransform::parent_rect_transform() const {
  if (game_object().get_component<Canvas>()) return nullptr;
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    // Tested before the Canvas check, so a Canvas object's own RectTransform still serves as the
    // parent of its children.
    if (auto* rt = t->game_object().get_component<RectTransform>()) return rt;
    if (t->game_object().get_component<Canvas>()) return nullptr;
  }
  return nullptr;
}

Rect RectTransform::parent_rect() const {
  if (const RectTransform* p = parent_rect_transform()) return p->rect();
  const Vec2 screen = device().screen_size();
  return {0.0f, 0.0f, screen.x, screen.y};
}

Rect RectTransform::rect() const { return resolve(placement(), parent_rect()); }

Rect RectTransform::VisualMap::apply(const Rect& r) const {
  const Vec2 a = apply(Vec2{r.x, r.y});
  const Vec2 b = apply(Vec2{r.right(), r.bottom()});
  // A negative scale swaps the corners; min and max keep the width and height from going negative.
  const Vec2 lo = glm::min(a, b);
  const Vec2 hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

RectTransform::VisualMap RectTransform::local_map(const Rect& r) const {
  const Vec2 pivot_point = r.point_at(pivot);
  const Vec3 t = transform().local_position();
  const Vec3 s = transform().local_scale();
  const Vec2 scale{s.x, s.y};
  // Scale about the pivot, then move: p -> t + pivot + scale * (p - pivot).
  return {scale, Vec2{t.x, t.y} + pivot_point - scale * pivot_point};
}

RectTransform::VisualMap RectTransform::visual_map() const {
  const RectTransform* parent = parent_rect_transform();
  const VisualMap outer = parent ? parent->visual_map() : VisualMap{};
  // The element's own map acts first, in layout coordinates, and the ancestors' maps act on its
  // result.
  return compose(outer, local_map(rect()));
}

Rect RectTransform::screen_rect() const { return visual_map().apply(rect()); }

void RectTransform::set_stretch(Margins margins) { apply(Placement::stretch(margins)); }

void RectTransform::set_fixed(Vec2 anchor, Vec2 pivot_point, Vec2 pos, Vec2 size) {
  anchor_min = anchor;
  anchor_max = anchor;
  pivot = pivot_point;
  anchored_position = pos;
  size_delta = size;
}

void RectTransform::apply(const Placement& s) {
  anchor_min = s.anchor_min;
  anchor_max = s.anchor_max;
  pivot = s.pivot;
  anchored_position = s.anchored_position;
  size_delta = s.size_delta;
}

void RectTransform::set_size(Vec2 size) {
  const Rect p = parent_rect();
  // The result holds for the parent's present size; on a stretched axis the element still grows
  // and shrinks with the parent afterwards.
  const Vec2 span = (anchor_max - anchor_min) * p.size();
  size_delta = size - span;
}

}  // namespace qb::platform
