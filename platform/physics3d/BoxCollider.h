#pragma once
#include "platform/physics3d/Collider.h"

namespace qb::platform {

// A box aligned with the object's axes.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};  // full extents, world units before scale

 protected:
  ColliderDef3D shape(Vec3 scale) const override;
};

}  // namespace qb::platform
