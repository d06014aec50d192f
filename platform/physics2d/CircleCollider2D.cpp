/*
 * Builds a circle; scale (2, 3) turns radius 0.5 into 1.5.
 */
#include "platform/physics2d/CircleCollider2D.h"

#include <algorithm>

namespace qb::platform {

ColliderDef2D CircleCollider2D::shape(Vec2 scale) const {
  return ColliderDef2D::circle(radius * std::max(scale.x, scale.y));
}

}  // namespace qb::platform
