#pragma once
// What every collider component keeps alike in both dimensions, on top of its registration: the
// trigger flag, the body it belongs to, and how the world holds it. `Traits` names the
// dimension's types (Physics2DTraits, Physics3DTraits). attached_rigidbody() is defined in
// PhysicsComponentImpl.h with the registration.
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/physics/PhysicsComponent.h"

namespace qb::platform {

template <class Traits>
class PhysicsCollider
    : public PhysicsComponent<typename Traits::Subsystem, typename Traits::ColliderComponent> {
 public:
  using Body = typename Traits::BodyComponent;

  bool is_trigger = false;  // reports trigger callbacks and pushes nothing

  // The body this collider belongs to now (the one on its object or on the nearest ancestor), or
  // nullptr when it is static on its own.
  Body* attached_rigidbody() const;
  // True once the world holds the collider.
  bool is_built() const { return !collider_.is_null(); }

 protected:
  std::uint64_t id_ = 0;                  // stable key given to the world; 0 until first registered
  Body* rigidbody_ = nullptr;             // the body it is built on; nullptr for its own static body
  typename Traits::BodyHandle own_body_;  // the static body of a collider without a body
  typename Traits::Handle collider_;
  typename Traits::ColliderDef built_;   // the shape as created in the world (scale 1)
  typename Traits::ColliderDef wanted_;  // the shape as last computed from the fields
  Vec3 synced_position_{0.0f};           // own static body: the transform's pose at the last sync
  Quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace qb::platform
