#pragma once
#include "platform/physics3d/Collider.h"

namespace qb::platform {

// A sphere; it scales with the largest of the object's scales.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // world units before scale

 protected:
  ColliderDef3D shape(Vec3 scale) const override;
};

}  // namespace qb::platform
