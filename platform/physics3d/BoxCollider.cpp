/*
 * Builds the scaled box, counting negative sizes as positive.
 */
#include "platform/physics3d/BoxCollider.h"

namespace qb::platform {

ColliderDef3D BoxCollider::shape(Vec3 scale) const {
  return ColliderDef3D::box(glm::abs(size) * scale);
}

}  // namespace qb::platform
