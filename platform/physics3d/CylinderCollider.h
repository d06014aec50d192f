#pragma once
#include "platform/physics3d/Collider.h"

namespace qb::platform {

// A cylinder along `direction`. The radius scales with the larger of the other two axes' scales,
// the height with the direction's.
class CylinderCollider : public Collider {
 public:
  float radius = 0.5f;  // world units before scale
  float height = 2.0f;  // full, world units before scale
  Axis3D direction = Axis3D::Y;

 protected:
  ColliderDef3D shape(Vec3 scale) const override;
};

}  // namespace qb::platform
