#pragma once
#include <vector>

#include "platform/physics2d/Collider2D.h"

namespace qb::platform {

// A convex outline of 3 to 8 points (either winding) in the object's frame, around `offset`.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;  // world units before scale

 protected:
  ColliderDef2D shape(Vec2 scale) const override;
};

}  // namespace qb::platform
