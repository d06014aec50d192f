/*
 * Passes velocities, forces and torques to the physics world once the body is built. Before that,
 * pose getters read the transform, while velocities and pushes collect in pending_, where the
 * velocity getters also look. Move targets and angular accelerations are stored in either state.
 */
#include "platform/physics3d/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsComponentImpl.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/physics3d/PhysicsWorld3D.h"

namespace qb::platform {

// C++ requires this specialisation to come before the explicit instantiation that uses it.
template <>
const char* const PhysicsComponent<Physics3D, Rigidbody>::kMissing =
    "a Rigidbody but the device has no Physics3D";
template class PhysicsComponent<Physics3D, Rigidbody>;

Vec3 Rigidbody::position() const {
  return is_built() ? physics_->world()->position(body_) : transform().position();
}

Quat Rigidbody::rotation() const {
  return is_built() ? physics_->world()->rotation(body_) : transform().rotation();
}

Vec3 Rigidbody::velocity() const {
  if (is_built()) return physics_->world()->linear_velocity(body_);
  return pending_.velocity.value_or(Vec3{0.0f});
}

void Rigidbody::set_velocity(Vec3 v) {
  if (is_built()) {
    physics_->world()->set_linear_velocity(body_, v);
  } else {
    pending_.velocity = v;
  }
}

Vec3 Rigidbody::angular_velocity() const {
  if (is_built()) return physics_->world()->angular_velocity(body_);
  return pending_.angular_velocity.value_or(Vec3{0.0f});
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  if (is_built()) {
    physics_->world()->set_angular_velocity(body_, w);
  } else {
    pending_.angular_velocity = w;
  }
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
  if (is_kinematic) return;
  const bool per_mass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  // The world takes newtons or newton seconds, so the per-mass modes are multiplied by mass first:
  // a VelocityChange of 3 at mass 2 becomes an impulse of 6, which changes the velocity by 3.
  const Vec3 f = per_mass ? force * mass : force;
  const bool at_once = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  if (!is_built()) {
    (at_once ? pending_.impulse : pending_.force) += f;
  } else if (at_once) {
    physics_->world()->add_impulse(body_, f);
  } else {
    physics_->world()->add_force(body_, f);
  }
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
  if (is_kinematic) return;
  PhysicsWorld3D* w = is_built() ? physics_->world() : nullptr;
  switch (mode) {
    case ForceMode::Force:
      if (w) {
        w->add_torque(body_, torque);
      } else {
        pending_.torque += torque;
      }
      break;
    case ForceMode::Impulse:
      if (w) {
        w->add_angular_impulse(body_, torque);
      } else {
        pending_.angular_impulse += torque;
      }
      break;
    case ForceMode::VelocityChange:
      // Going through the getter and setter needs no inertia and works before the body is built
      // too.
      set_angular_velocity(angular_velocity() + torque);
      break;
    case ForceMode::Acceleration:
      // Kept apart because the world's add_torque expects newton metres, not an acceleration.
      pending_angular_acceleration_ += torque;
      break;
  }
}

void Rigidbody::move_position(Vec3 p) {
  // Only records the target, so a later call replaces an earlier one.
  pending_.move_target = p;
}
void Rigidbody::move_rotation(Quat q) {
  pending_.move_turn = glm::normalize(q);
}

}  // namespace qb::platform
