#pragma once
#include "platform/physics2d/Collider2D.h"

namespace qb::platform {

// A box with round ends: vertical capsules have their caps at the top and bottom (size.y is the
// length tip to tip, size.x the thickness), horizontal ones at the left and right.
class CapsuleCollider2D : public Collider2D {
 public:
  Vec2 size{0.5f, 1.0f};  // full width and height, world units before scale
  CapsuleDirection2D direction = CapsuleDirection2D::Vertical;

 protected:
  ColliderDef2D shape(Vec2 scale) const override;
};

}  // namespace qb::platform
