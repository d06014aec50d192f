/*
 * Builds a capsule from the size's magnitude, scaled, along its direction.
 */
#include "platform/physics2d/CapsuleCollider2D.h"

namespace qb::platform {

ColliderDef2D CapsuleCollider2D::shape(Vec2 scale) const {
  return ColliderDef2D::capsule(glm::abs(size) * scale, direction);
}

}  // namespace qb::platform
