#pragma once
#ifndef QB_INTERNALS_PHYSICS2D
#error \
    "platform/physics2d/PhysicsWorld2D.h is private to platform/physics2d: use Physics2D and its components"
#endif
// A 2D rigid-body world that knows nothing of the engine: bodies carry opaque 64-bit keys, the
// engine maps them back to its objects and forwards the contact events returned by step().
//
// Threading: single-threaded; a world belongs to one device.
//
// Contacts: step() returns the events of that step in the order they arose. One event per
// collider pair, carrying both sides: the engine forwards it to both owners. Changes made between
// steps never report anything at once. A pair that stops touching because of such a change
// (destroy_body, remove_collider, set_enabled(false), set_collider_enabled(false), set_type,
// set_collider_trigger) reports its exit with the next step, unless the same pair touches again in
// that step with the same kind (a type change of a resting body reports nothing). Triggers report
// against other triggers too. Contacts need at least one dynamic body: static and kinematic bodies
// never touch each other, not even through a trigger.
//
// Handles: every call accepts stale or null handles and then does nothing (getters return zero,
// false or an empty value); programmer errors in parameters (non-finite numbers, bad polygons) are
// asserted.

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/detail/WorldFront.h"
#include "platform/physics2d/PhysicsTypes2D.h"

namespace qb::platform {

namespace physics2d_detail {
struct WorldImpl2D;
}

// Stepping and the handle questions (is_valid, body_count, key, body_of, collider_enabled,
// collider_is_trigger, collider_scale) are answered by WorldFront.
class PhysicsWorld2D : public physics_detail::WorldFront<physics2d_detail::WorldImpl2D, BodyHandle2D,
                                                         ColliderHandle2D, ContactEvent2D> {
 public:
  explicit PhysicsWorld2D(const WorldDef2D& def = {});

  void set_gravity(glm::vec2 gravity);  // world units/s^2; wakes every body
  [[nodiscard]] glm::vec2 gravity() const;

  // ---- Bodies -------------------------------------------------------------------------------
  BodyHandle2D create_body(const BodyDef2D& def);
  void destroy_body(BodyHandle2D body);  // also removes its colliders

  [[nodiscard]] glm::vec2 position(BodyHandle2D body) const;
  [[nodiscard]] float angle(BodyHandle2D body) const;
  // Teleports (no velocity is imparted to what it touches); wakes the body.
  void set_position(BodyHandle2D body, glm::vec2 position);
  void set_angle(BodyHandle2D body, float radians);
  void set_transform(BodyHandle2D body, glm::vec2 position, float radians);

  [[nodiscard]] glm::vec2 linear_velocity(BodyHandle2D body) const;
  [[nodiscard]] float angular_velocity(BodyHandle2D body) const;
  void set_linear_velocity(BodyHandle2D body, glm::vec2 velocity);  // world units/s
  void set_angular_velocity(BodyHandle2D body, float radians_per_second);

  [[nodiscard]] BodyType2D type(BodyHandle2D body) const;
  // Keeps position and velocity (zeroed for Static); recomputes the mass.
  void set_type(BodyHandle2D body, BodyType2D type);
  [[nodiscard]] float gravity_scale(BodyHandle2D body) const;
  void set_gravity_scale(BodyHandle2D body, float scale);
  [[nodiscard]] float mass(BodyHandle2D body) const;  // kg; 0 for static and kinematic
  void set_mass(BodyHandle2D body, float kg);         // 0 = from the colliders' densities
  void set_linear_damping(BodyHandle2D body, float per_second);
  void set_angular_damping(BodyHandle2D body, float per_second);
  void set_fixed_rotation(BodyHandle2D body, bool fixed);
  void set_bullet(BodyHandle2D body, bool bullet);
  [[nodiscard]] bool enabled(BodyHandle2D body) const;
  // A disabled body keeps its state but is out of the simulation, contacts and queries.
  void set_enabled(BodyHandle2D body, bool enabled);

  // Dynamic bodies only (ignored otherwise); each wakes the body.
  // Forces and torques are accumulated until the next step and then cleared.
  void apply_force(BodyHandle2D body, glm::vec2 newtons);  // at the mass centre
  void apply_force_at(BodyHandle2D body, glm::vec2 newtons, glm::vec2 world_point);
  void apply_torque(BodyHandle2D body, float newton_metres);
  void apply_impulse(BodyHandle2D body, glm::vec2 newton_seconds);  // at the mass centre
  void apply_impulse_at(BodyHandle2D body, glm::vec2 newton_seconds, glm::vec2 world_point);
  void apply_angular_impulse(BodyHandle2D body, float newton_metre_seconds);

  // Kinematic bodies: reach this pose at the end of the next step, carrying what stands on it with
  // the implied velocity; afterwards the body's own velocity is back to what it was. The angle
  // turns the short way round. Other types are teleported instead.
  void move_kinematic(BodyHandle2D body, glm::vec2 target_position, float target_angle);

  // ---- Colliders ----------------------------------------------------------------------------
  ColliderHandle2D add_collider(BodyHandle2D body, const ColliderDef2D& def);
  void remove_collider(ColliderHandle2D collider);

  // A disabled collider touches nothing, is not found by queries and adds no mass.
  void set_collider_enabled(ColliderHandle2D collider, bool enabled);
  void set_collider_trigger(ColliderHandle2D collider, bool is_trigger);
  // Uniform scale (> 0) of the collider's shape and offset as defined; 1 = as created. Reshapes
  // in place: contacts that still touch go on without exit and enter events.
  void set_collider_scale(ColliderHandle2D collider, float scale);
  void set_collider_filter(ColliderHandle2D collider, std::uint16_t category, std::uint16_t mask);

  // ---- Queries (enabled colliders only) -------------------------------------------------------
  // Every collider containing the point, triggers included (see QueryHit2D::is_trigger).
  [[nodiscard]] std::vector<QueryHit2D> point_query(glm::vec2 point, std::uint16_t mask = 0xFFFF) const;
  // Every collider overlapping the circle, triggers included.
  [[nodiscard]] std::vector<QueryHit2D> overlap_circle(glm::vec2 centre, float radius,
                                                       std::uint16_t mask = 0xFFFF) const;
  // The nearest collider crossed by the segment from -> to. A ray starting inside a collider does
  // not hit that collider.
  [[nodiscard]] std::optional<RayHit2D> raycast(glm::vec2 from, glm::vec2 to, bool include_triggers = false,
                                                std::uint16_t mask = 0xFFFF) const;

 private:
  using Impl = physics2d_detail::WorldImpl2D;
};

}  // namespace qb::platform
