#pragma once
#include "platform/physics2d/Collider2D.h"

namespace qb::platform {

// A circle; it scales with the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;  // world units before scale

 protected:
  ColliderDef2D shape(Vec2 scale) const override;
};

}  // namespace qb::platform
