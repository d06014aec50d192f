/*
 * Registers a component with its device's physics subsystem on enable, and sends removal and body
 * lookup through physics_, which none of these methods sets themselves.
 */
#pragma once
// Member definitions of PhysicsComponent and PhysicsCollider, for the component sources that
// instantiate them.
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/PhysicsComponent.h"

namespace qb::platform {

template <class Subsystem, class Self>
void PhysicsComponent<Subsystem, Self>::on_enable() {
  // The downcast is unchecked, so Self must be the class that derives from this instantiation.
  if (auto* physics = device().template subsystem<Subsystem>()) {
    physics->add(static_cast<Self&>(*this));
  } else {
    log().warn("'{}' has {}", game_object().name(), kMissing);
  }
}

template <class Subsystem, class Self>
void PhysicsComponent<Subsystem, Self>::on_disable() {
  // Still null if the device had no subsystem at enable, so there is nothing to remove.
  if (physics_) physics_->remove(static_cast<Self&>(*this));
}

template <class Traits>
typename PhysicsCollider<Traits>::Body* PhysicsCollider<Traits>::attached_rigidbody() const {
  // An unregistered collider gets nullptr even with a body on its own object. The base depends on
  // Traits, so physics_ needs this-> to be found.
  return this->physics_
             ? this->physics_->rigidbody_for(static_cast<const typename Traits::ColliderComponent&>(*this))
             : nullptr;
}

}  // namespace qb::platform
