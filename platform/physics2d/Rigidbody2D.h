#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PendingMotion.h"
#include "platform/physics/PhysicsComponent.h"
#include "platform/physics2d/PhysicsTypes2D.h"

namespace qb::platform {

class Collider2D;
class Physics2D;
template <class>
class PhysicsBinding;

enum class RigidbodyType2D : std::uint8_t {
  Dynamic,    // moved by gravity, forces and contacts; writes its pose back to the transform
  Kinematic,  // moved by its velocity or move_position; pushes dynamic bodies, feels nothing
  Static,     // never moves by itself; moving the transform teleports it
};

enum class ForceMode2D : std::uint8_t {
  Force,    // newtons (newton-metres for torque), spread over the next physics step
  Impulse,  // newton-seconds, an instant change of momentum
};

// The body that the 2D colliders on this object and on its descendants (down to the next
// Rigidbody2D) belong to. The body is built at the next physics step (or query) after the
// component is enabled, so fields may be set after add_component; field changes are picked up
// before every step. Angles are degrees, counter-clockwise about +Z. Disabling the component or
// hiding its object takes the body out of the world (its colliders then stand on their own, static,
// or join an ancestor's body); `simulated = false` keeps it but out of the simulation.
class Rigidbody2D : public PhysicsComponent<Physics2D, Rigidbody2D> {
 public:
  RigidbodyType2D body_type = RigidbodyType2D::Dynamic;
  float gravity_scale = 1.0f;    // multiplier of the world gravity; 0 floats
  float mass = 1.0f;             // kg, >= 0; 0 = from the colliders' densities and areas
  float linear_drag = 0.0f;      // 1/s, >= 0
  float angular_drag = 0.05f;    // 1/s, >= 0
  bool freeze_rotation = false;  // contacts and torques never turn it
  bool simulated = true;         // false: no contacts, queries or motion until set again
  bool continuous = false;       // swept collision against other moving bodies (small, fast bodies)

  // The body's pose (the transform's until the body is built).
  Vec2 position() const;
  float rotation() const;  // degrees
  Vec2 velocity() const;   // world units per second
  void set_velocity(Vec2 velocity);
  float angular_velocity() const;  // degrees per second
  void set_angular_velocity(float degrees_per_second);
  // Dynamic bodies only (a body made dynamic in the same frame counts); a force lasts until the end
  // of the next physics step.
  void add_force(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void add_torque(float torque, ForceMode2D mode = ForceMode2D::Force);
  // Kinematic bodies glide to the target during the next step, carrying what they touch; other
  // types are placed there at the next step. The last call before the step wins.
  void move_position(Vec2 position);
  void move_rotation(float degrees);

  // True once the world holds the body (after the first physics step or query since enabling).
  bool is_built() const { return !body_.is_null(); }

 private:
  friend class Physics2D;
  template <class>
  friend class PhysicsBinding;

  struct Built {  // the fields as last given to the world
    RigidbodyType2D body_type = RigidbodyType2D::Dynamic;
    float gravity_scale = 1.0f;
    float mass = 1.0f;
    float linear_drag = 0.0f;
    float angular_drag = 0.0f;
    bool freeze_rotation = false;
    bool simulated = true;
    bool continuous = false;
  };

  bool type_settled() const;  // built, and the world has the current body_type

  BodyHandle2D body_;
  Built built_;
  std::vector<Collider2D*> attached_;  // colliders built on this body
  Vec3 synced_position_{0.0f};         // the transform's world pose at the last sync
  Quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec2 body_position_{0.0f};  // the body's pose at the last sync, radians
  float body_angle_ = 0.0f;
  PendingMotion<Vec2, float, float> pending_;  // angles in radians
};

}  // namespace qb::platform
