#pragma once
#ifndef QB_INTERNALS_PHYSICS3D
#error \
    "platform/physics3d/PhysicsWorld3D.h is private to platform/physics3d: use Physics3D and its components"
#endif
// A 3D rigid-body world that knows nothing of the engine: bodies carry opaque 64-bit keys, the
// engine maps them back to its objects and forwards the contact events returned by step().
//
// Threading: single-threaded; a world belongs to one device.
//
// Contacts: after each step the pairs of colliders whose shapes touch (closest distance at most
// WorldDef3D::touch_distance, exact shapes, not bounding boxes) are compared with those of the
// previous step; new pairs report Enter, vanished pairs Exit, a pair whose kind changed reports
// both. So changes made between steps (destroying, disabling, retyping, reshaping) report nothing
// at once and only real transitions with the next step. One event per collider pair, carrying both
// sides: the engine forwards it to both owners. Solid pairs need a dynamic side; trigger pairs need
// a side that is not static; triggers report against other triggers too; colliders of one body
// never touch each other.
//
// Handles: every call accepts stale or null handles and then does nothing (getters return zero,
// false or an empty value); programmer errors in parameters (non-finite numbers, bad shapes) are
// asserted.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/detail/WorldFront.h"
#include "platform/physics3d/PhysicsTypes3D.h"

namespace qb::platform {

namespace physics3d_detail {
struct WorldImpl3D;
}

// Stepping and the handle questions (is_valid, body_count, key, body_of, collider_enabled,
// collider_is_trigger, collider_scale) are answered by WorldFront.
class PhysicsWorld3D : public physics_detail::WorldFront<physics3d_detail::WorldImpl3D, BodyHandle3D,
                                                         ColliderHandle3D, ContactEvent3D> {
 public:
  explicit PhysicsWorld3D(const WorldDef3D& def = {});

  void set_gravity(glm::vec3 gravity);  // world units/s^2; wakes every body
  [[nodiscard]] glm::vec3 gravity() const;

  // ---- Bodies -------------------------------------------------------------------------------
  BodyHandle3D create_body(const BodyDef3D& def);
  void destroy_body(BodyHandle3D body);  // also removes its colliders

  [[nodiscard]] glm::vec3 position(BodyHandle3D body) const;
  [[nodiscard]] glm::quat rotation(BodyHandle3D body) const;
  // Teleports (no velocity is imparted to what it touches); wakes the body.
  void set_position(BodyHandle3D body, glm::vec3 position);
  void set_rotation(BodyHandle3D body, glm::quat rotation);
  void set_transform(BodyHandle3D body, glm::vec3 position, glm::quat rotation);

  [[nodiscard]] glm::vec3 linear_velocity(BodyHandle3D body) const;
  [[nodiscard]] glm::vec3 angular_velocity(BodyHandle3D body) const;
  // Dynamic: the velocity now. Kinematic: it keeps moving at this velocity every step.
  void set_linear_velocity(BodyHandle3D body, glm::vec3 velocity);
  void set_angular_velocity(BodyHandle3D body, glm::vec3 radians_per_second);

  [[nodiscard]] BodyType3D type(BodyHandle3D body) const;
  void set_type(BodyHandle3D body, BodyType3D type);  // keeps the pose; velocity zeroed for Static
  [[nodiscard]] float mass(BodyHandle3D body) const;  // kg; 0 for static and kinematic
  void set_mass(BodyHandle3D body, float kg);         // > 0
  [[nodiscard]] bool uses_gravity(BodyHandle3D body) const;
  void set_use_gravity(BodyHandle3D body, bool use_gravity);
  void set_damping(BodyHandle3D body, float linear, float angular);
  void set_material(BodyHandle3D body, float friction, float restitution);
  void set_freeze(BodyHandle3D body, glm::bvec3 position_axes, glm::bvec3 rotation_axes);
  [[nodiscard]] bool enabled(BodyHandle3D body) const;
  // A disabled body keeps its state but is out of the simulation, contacts and queries.
  void set_enabled(BodyHandle3D body, bool enabled);

  // Dynamic bodies only (ignored otherwise); each wakes the body.
  // Forces and torques are accumulated until the next step and then cleared.
  void add_force(BodyHandle3D body, glm::vec3 newtons);  // at the mass centre
  void add_force_at(BodyHandle3D body, glm::vec3 newtons, glm::vec3 world_point);
  void add_torque(BodyHandle3D body, glm::vec3 newton_metres);
  void add_impulse(BodyHandle3D body, glm::vec3 newton_seconds);  // at the mass centre
  void add_impulse_at(BodyHandle3D body, glm::vec3 newton_seconds, glm::vec3 world_point);
  void add_angular_impulse(BodyHandle3D body, glm::vec3 newton_metre_seconds);

  // Kinematic bodies: reach this pose at the end of the next step, carrying what stands on it
  // with the implied velocity (the body's own velocity is not changed). Others are teleported.
  void move_kinematic(BodyHandle3D body, glm::vec3 target_position, glm::quat target_rotation);

  // ---- Colliders ----------------------------------------------------------------------------
  ColliderHandle3D add_collider(BodyHandle3D body, const ColliderDef3D& def);
  void remove_collider(ColliderHandle3D collider);

  // A disabled collider touches nothing and is not found by rays.
  void set_collider_enabled(ColliderHandle3D collider, bool enabled);
  void set_collider_trigger(ColliderHandle3D collider, bool is_trigger);
  // Uniform scale (> 0) of the collider's shape and offset as defined; 1 = as created.
  void set_collider_scale(ColliderHandle3D collider, float scale);

  // ---- Queries (enabled colliders only) -------------------------------------------------------
  // The nearest collider hit by the ray within max_distance (direction need not be unit length).
  // A ray starting inside a convex collider does not hit that collider.
  [[nodiscard]] std::optional<RayHit3D> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const RayQuery3D& query = {}) const;
  // Every collider hit, nearest first.
  [[nodiscard]] std::vector<RayHit3D> raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                  const RayQuery3D& query = {}) const;

 private:
  using Impl = physics3d_detail::WorldImpl3D;
};

}  // namespace qb::platform
