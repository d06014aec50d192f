#pragma once
#include "platform/physics2d/Collider2D.h"

namespace qb::platform {

// An axis-aligned box in the object's frame (it turns with the object).
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1.0f};  // full width and height, world units before scale

 protected:
  ColliderDef2D shape(Vec2 scale) const override;
};

}  // namespace qb::platform
