/*
 * Builds a box from the size's magnitude times the scale.
 */
#include "platform/physics2d/BoxCollider2D.h"

namespace qb::platform {

ColliderDef2D BoxCollider2D::shape(Vec2 scale) const {
  return ColliderDef2D::box(glm::abs(size) * scale);
}

}  // namespace qb::platform
