#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/PhysicsTypes2D.h"

namespace qb::platform {

class Physics2D;
template <class>
class PhysicsBinding;
class Rigidbody2D;

// Surface of a 2D collider.
struct PhysicsMaterial2D {
  float friction = 0.4f;    // >= 0; a pair uses sqrt(a * b)
  float bounciness = 0.0f;  // 0 (none) to 1; a pair uses the larger
  friend bool operator==(const PhysicsMaterial2D&, const PhysicsMaterial2D&) = default;
};

// A 2D shape in the XY plane. It belongs to the Rigidbody2D on its object or on the nearest
// ancestor; without one it is static at its object's transform. Sizes scale with the object's
// lossy scale (x, y); `offset` is in the object's local space. Changes to any field or to the
// transform take effect at the next physics step. Disabling the component or hiding the object
// takes the collider out of the world; neither side hears an exit for contacts it had.
// A shape scaled or sized to nothing (under 0.0001 units) is out of the world until it grows.
class Collider2D : public PhysicsCollider<Physics2DTraits> {
 public:
  Vec2 offset{0.0f};           // shape centre in the object's local space, world units before scale
  PhysicsMaterial2D material;  // friction and bounciness
  float density = 1.0f;        // kg per square unit, >= 0; sets the body's mass when its mass is 0

 protected:
  // The shape in the object's frame, centred on `offset` (that part is filled in by the caller),
  // with its sizes multiplied by `scale` (the object's lossy scale x, y, never negative).
  virtual ColliderDef2D shape(Vec2 scale) const = 0;

 private:
  friend class Physics2D;
  template <class>
  friend class PhysicsBinding;

  float built_scale_ = 1.0f;  // uniform scale applied to `built_` in the world
  float area_ = 0.0f;         // square units, as built (ranks tap hits)
};

}  // namespace qb::platform
