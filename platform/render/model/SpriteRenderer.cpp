/*
 * Derives a sprite's size, centre and hit test from its object's transform.
 */
#include "platform/render/model/SpriteRenderer.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace qb::platform {

Vec2 SpriteRenderer::world_size() const {
  const Vec3 s = transform().lossy_scale();
  // A mirrored (negative) scale still gives a positive size.
  return {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

Vec3 SpriteRenderer::world_center() const { return transform().position(); }

bool SpriteRenderer::contains(Vec2 world_point) const {
  // Undoing the transform lets the unscaled `size` serve as the bounds.
  const Vec3 local = transform().inverse_transform_point({world_point, transform().position().z});
  const Vec2 half = size * 0.5f;
  return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y;
}

}  // namespace qb::platform
