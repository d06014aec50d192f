/*
 * Hands physics a sphere whose radius follows the largest scale: radius 0.5 under scale (1, 3, 2)
 * becomes 1.5.
 */
#include "platform/physics3d/SphereCollider.h"

#include <algorithm>

namespace qb::platform {

ColliderDef3D SphereCollider::shape(Vec3 scale) const {
  return ColliderDef3D::sphere(radius * std::max({scale.x, scale.y, scale.z}));
}

}  // namespace qb::platform
