/*
 * Builds a capsule whose radius follows the larger cross-axis scale and whose height is raised to
 * twice the radius if shorter.
 */
#include "platform/physics3d/CapsuleCollider.h"

#include <algorithm>

namespace qb::platform {

ColliderDef3D CapsuleCollider::shape(Vec3 scale) const {
  const int along = static_cast<int>(direction);
  const float across = std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
  const float r = std::abs(radius) * across;
  return ColliderDef3D::capsule(r, std::max(std::abs(height) * scale[along], 2.0f * r), direction);
}

}  // namespace qb::platform
