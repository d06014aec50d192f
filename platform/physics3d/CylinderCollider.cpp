/*
 * Builds a cylinder definition; axis index 2 has cross axes 0 and 1, and the larger of their
 * scales widens the radius.
 */
#include "platform/physics3d/CylinderCollider.h"

#include <algorithm>

namespace qb::platform {

ColliderDef3D CylinderCollider::shape(Vec3 scale) const {
  const int along = static_cast<int>(direction);
  const float across = std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
  return ColliderDef3D::cylinder(std::abs(radius) * across, std::abs(height) * scale[along], direction);
}

}  // namespace qb::platform
