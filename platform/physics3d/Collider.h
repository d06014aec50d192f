#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/physics3d/PhysicsTypes3D.h"

namespace qb::platform {

class Physics3D;
template <class>
class PhysicsBinding;
class Rigidbody;

// Surface of a 3D collider. A body made of several colliders uses the material of its first
// solid one.
struct PhysicsMaterial {
  float friction = 0.6f;    // >= 0; a pair uses a * b
  float bounciness = 0.0f;  // 0 (none) to 1; a pair uses a * b
  friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

// A 3D shape. It belongs to the Rigidbody on its object or on the nearest ancestor; without one it
// is static at its object's transform. Sizes scale with the object's lossy scale; `center` is in
// the object's local space. Changes to any field or to the transform take effect at the next
// physics step. Disabling the component or hiding the object takes the collider out of the world;
// neither side hears an exit for contacts it had. A shape scaled or sized to nothing (under
// 0.0001 units) is out of the world until it grows.
class Collider : public PhysicsCollider<Physics3DTraits> {
 public:
  Vec3 center{0.0f};  // shape centre in the object's local space, world units before scale
  PhysicsMaterial material;

 protected:
  // The shape in the object's frame, with its sizes multiplied by `scale` (the object's lossy
  // scale, never negative); the caller fills in the placement.
  virtual ColliderDef3D shape(Vec3 scale) const = 0;
  // Whether shape(scale) would give `last`'s shape again (its placement aside), for a shape too
  // costly to build every physics step; false unless the collider can tell cheaply.
  virtual bool gives_shape(Vec3 /*scale*/, const ColliderDef3D& /*last*/) const { return false; }

 private:
  friend class Physics3D;
  template <class>
  friend class PhysicsBinding;

  PhysicsMaterial built_material_;  // own static body: its material
};

}  // namespace qb::platform
