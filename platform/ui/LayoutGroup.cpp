/*
 * Lays out the active children of an element in a column, a row or a grid. apply() first picks the
 * placement for the screen's orientation, then lets hug() resize the parent, and only then
 * measures the inner area, since both steps can change it. Child sizes are collected before the
 * first child is placed, flexible ones get their share of the main axis, and a cursor then walks
 * along that axis.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutFlex.h"
#include "platform/ui/RectTransform.h"

namespace qb::platform {
namespace {

// With 100 units free the block moves by 0, 50 or 100. Free space may be negative: a centred block
// 100 too long starts 50 before `start`, so it overflows evenly at both ends.
float aligned(float start, float free_space, int align) {  // align: 0 start, 1 middle, 2 end
  return start + free_space * 0.5f * static_cast<float>(align);
}

}  // namespace

// Relies on apply() having checked that the element has a RectTransform. With no active child to
// measure, it returns early and the parent keeps its size and scale.
void LayoutGroup::hug() {
  const auto* self = game_object().get_component<RectTransform>();
  RectTransform* parent = self->parent_rect_transform();
  if (!parent) return;
  float total = padding.top + padding.bottom;
  int n = 0;
  for (Transform* t : transform().children()) {
    GameObject& child = t->game_object();
    if (!child.active_self()) continue;
    if (const auto* rt = child.get_component<RectTransform>()) {
      total += rt->rect().h;
      ++n;
    }
  }
  if (n == 0) return;
  total += spacing * static_cast<float>(n - 1);
  const float margins = parent->rect().h - self->rect().h;  // what the stretch keeps free
  const Vec2 size = parent->rect().size();
  // For example, a parent of 300 around a list of 252 has margins of 48; children of 100 and 150
  // with a gap of 16 need 266, so the parent becomes 314 high. The threshold skips resizes that
  // are mere rounding noise.
  if (std::abs(size.y - (total + margins)) > 0.01f) parent->set_size({size.x, total + margins});
  if (!fit_screen) return;
  // The room the card is laid out in: the screen for a popup on a full-screen layer, or the
  // part of it the card was given.
  const Rect room = parent->parent_rect();
  const float room_h = room.h - 2.0f * Theme::space_m;
  const float room_w = room.w - 2.0f * Theme::space_m;
  const Rect card = parent->rect();
  // The tighter axis decides, and 1 is the cap, so a small card is not enlarged: room for 600 and
  // a card 800 high give 0.75. It is set on every pass, so the card returns to full size once it
  // fits again.
  const float s = std::min({1.0f, card.h > 0.0f ? room_h / card.h : 1.0f, card.w > 0.0f ? room_w / card.w : 1.0f});
  parent->transform().set_local_scale({s, s, 1.0f});
}

void LayoutGroup::apply() {
  auto* self = game_object().get_component<RectTransform>();
  if (!self) return;
  if (oriented) {
    const Vec2 screen = game_object().device().screen_size();
    // A square screen counts as portrait.
    self->apply(screen.x > screen.y ? oriented->landscape : oriented->portrait);
  }
  if (hug_parent && direction == LayoutDirection::Vertical) hug();
  const Rect r = self->rect();
  const float inner_w = std::max(0.0f, r.w - padding.left - padding.right);
  const float inner_h = std::max(0.0f, r.h - padding.top - padding.bottom);

  std::vector<RectTransform*> items;
  for (Transform* t : transform().children()) {
    GameObject& child = t->game_object();
    if (!child.active_self()) continue;
    if (auto* rt = child.get_component<RectTransform>()) items.push_back(rt);
  }
  if (items.empty()) return;
  // Sizes before placing: a child still on stretch anchors keeps the size they give it.
  std::vector<Vec2> sizes;
  sizes.reserve(items.size());
  for (RectTransform* rt : items) sizes.push_back(rt->rect().size());

  // Positions count from the element's own corner, so they start at the padding and leave out r.x
  // and r.y. Fixed anchors replace the child's own, so a later pass reads back the size written
  // here.
  const auto place = [](RectTransform& rt, Vec2 top_left, Vec2 size) {
    rt.set_fixed({0, 0}, {0, 0}, top_left, size);
  };
  const int h = static_cast<int>(h_align);
  const int v = static_cast<int>(v_align);
  // The early return for an empty list keeps this unsigned subtraction from wrapping.
  const float gaps = spacing * static_cast<float>(items.size() - 1);

  if (direction == LayoutDirection::Grid) {
    const int cols = std::max(1, columns);
    // An inner width of 320 with 3 columns and a spacing of 10 gives cells of (320 - 20) / 3 =
    // 100.
    const float cw = cell_size.x > 0 ? cell_size.x
                                     : (inner_w - spacing * static_cast<float>(cols - 1)) / static_cast<float>(cols);
    const float ch = cell_size.y > 0 ? cell_size.y : cw;
    const int n = static_cast<int>(items.size());
    // Rounds up: 7 items in 3 columns need 3 rows.
    const int rows = (n + cols - 1) / cols;
    const float block_w = cw * static_cast<float>(cols) + spacing * static_cast<float>(cols - 1);
    const float block_h = ch * static_cast<float>(rows) + spacing * static_cast<float>(rows - 1);
    // The block is aligned as a whole at its full column count, so a part-filled last row starts
    // at the left column.
    const float x0 = aligned(padding.left, inner_w - block_w, h);
    const float y0 = aligned(padding.top, inner_h - block_h, v);
    for (int i = 0; i < n; ++i) {
      const float x = x0 + static_cast<float>(i % cols) * (cw + spacing);
      const float y = y0 + static_cast<float>(i / cols) * (ch + spacing);
      place(*items[static_cast<size_t>(i)], {x, y}, {cw, ch});
    }
    return;
  }

  const bool vertical = direction == LayoutDirection::Vertical;
  // Flexible children split what the fixed ones leave of the main axis.
  float fixed = gaps;
  float weights = 0.0f;
  std::vector<float> weight(items.size(), 0.0f);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto* flex = items[i]->game_object().get_component<LayoutFlex>();
    // A disabled LayoutFlex, or one without a positive weight, leaves its child counted as fixed.
    if (flex && flex->enabled() && flex->weight > 0.0f) {
      weight[i] = flex->weight;
      weights += flex->weight;
    } else {
      fixed += vertical ? sizes[i].y : sizes[i].x;
    }
  }
  if (weights > 0.0f) {
    // With 400 inside, 100 taken by fixed children and gaps, and weights 1 and 2, the shares are
    // 100 and 200. If the fixed part already overflows, flexible children shrink to 0.
    const float free_space = std::max(0.0f, (vertical ? inner_h : inner_w) - fixed);
    for (size_t i = 0; i < items.size(); ++i) {
      if (weight[i] <= 0.0f) continue;
      (vertical ? sizes[i].y : sizes[i].x) = free_space * weight[i] / weights;
    }
  }
  float total = gaps;
  for (Vec2 s : sizes) total += vertical ? s.y : s.x;
  // Once flexible children have filled the axis, nothing is left over and the alignment has no
  // effect.
  float cursor = vertical ? aligned(padding.top, inner_h - total, v) : aligned(padding.left, inner_w - total, h);
  for (size_t i = 0; i < items.size(); ++i) {
    Vec2 size = sizes[i];
    if (vertical) {
      // Filling the cross axis leaves no free space there, so h_align moves children sideways only
      // when expand_cross is off.
      if (expand_cross) size.x = inner_w;
      place(*items[i], {aligned(padding.left, inner_w - size.x, h), cursor}, size);
      cursor += size.y + spacing;
    } else {
      if (expand_cross) size.y = inner_h;
      place(*items[i], {cursor, aligned(padding.top, inner_h - size.y, v)}, size);
      cursor += size.x + spacing;
    }
  }
}

}  // namespace qb::platform
