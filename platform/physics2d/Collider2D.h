#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsComponent.h"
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
class Collider2D : public PhysicsComponent<Physics2D, Collider2D> {
 public:
  bool is_trigger = false;     // reports trigger callbacks and pushes nothing
  Vec2 offset{0.0f};           // shape centre in the object's local space, world units before scale
  PhysicsMaterial2D material;  // friction and bounciness
  float density = 1.0f;        // kg per square unit, >= 0; sets the body's mass when its mass is 0

  // The Rigidbody2D this collider belongs to now, or nullptr when it is static on its own.
  Rigidbody2D* attached_rigidbody() const;
  // True once the world holds the collider.
  bool is_built() const { return !collider_.is_null(); }

 protected:
  // The shape in the object's frame, centred on `offset` (that part is filled in by the caller),
  // with its sizes multiplied by `scale` (the object's lossy scale x, y, never negative).
  virtual ColliderDef2D shape(Vec2 scale) const = 0;

 private:
  friend class Physics2D;
  template <class>
  friend class PhysicsBinding;

  std::uint64_t id_ = 0;              // stable key given to the world; 0 until first registered
  Rigidbody2D* rigidbody_ = nullptr;  // the body it is built on; nullptr for its own static body
  BodyHandle2D own_body_;             // the static body of a collider without a Rigidbody2D
  ColliderHandle2D collider_;
  ColliderDef2D built_;         // the shape as created in the world (scale 1)
  ColliderDef2D wanted_;        // the shape as last computed from the fields
  float built_scale_ = 1.0f;    // uniform scale applied to `built_` in the world
  float area_ = 0.0f;           // square units, as built (ranks tap hits)
  Vec3 synced_position_{0.0f};  // own static body: the transform's pose at the last sync
  Quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace qb::platform
