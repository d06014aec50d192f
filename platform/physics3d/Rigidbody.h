#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PendingMotion.h"
#include "platform/physics/PhysicsComponent.h"
#include "platform/physics3d/PhysicsTypes3D.h"

namespace qb::platform {

class Collider;
class Physics3D;
template <class>
class PhysicsBinding;

enum class ForceMode : std::uint8_t {
  Force,           // newtons (newton-metres for torque), spread over the next physics step
  Acceleration,    // units/s^2 (radians/s^2), whatever the mass, over the next physics step
  Impulse,         // newton-seconds, an instant change of momentum
  VelocityChange,  // units/s (radians/s) added at once, whatever the mass
};

// Axes a dynamic body may not move along or turn about (world axes); combine with |.
enum class RigidbodyConstraints : std::uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

enum class CollisionDetection : std::uint8_t {
  Discrete,    // tested at each step's end pose
  Continuous,  // swept between poses, so small fast bodies do not pass through thin walls
};

// The body that the 3D colliders on this object and on its descendants (down to the next
// Rigidbody) belong to; its origin is the object's position, which is also its mass centre. The
// body is built at the next physics step (or query) after the component is enabled, so fields may
// be set after add_component; field changes are picked up before every step. A kinematic body
// follows its transform (and move_position) every step, carrying what it touches. Disabling the
// component or hiding its object takes the body out of the world.
class Rigidbody : public PhysicsComponent<Physics3D, Rigidbody> {
 public:
  float mass = 1.0f;           // kg, > 0
  float drag = 0.0f;           // 1/s, >= 0: each step keeps 1 / (1 + drag * step) of the velocity
  float angular_drag = 0.05f;  // 1/s, >= 0, the same for turning
  bool use_gravity = true;
  bool is_kinematic = false;  // moved only by its transform, its velocity and move_position
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetection collision_detection = CollisionDetection::Discrete;

  // The body's pose (the transform's until the body is built).
  Vec3 position() const;
  Quat rotation() const;
  Vec3 velocity() const;  // world units per second
  void set_velocity(Vec3 velocity);
  Vec3 angular_velocity() const;  // radians per second about the world axes
  void set_angular_velocity(Vec3 radians_per_second);
  // Dynamic bodies only.
  void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Kinematic bodies glide to the target during the next step; dynamic ones are placed there.
  void move_position(Vec3 position);
  void move_rotation(Quat rotation);

  // True once the world holds the body.
  bool is_built() const { return !body_.is_null(); }

 private:
  friend class Physics3D;
  template <class>
  friend class PhysicsBinding;

  struct Built {  // the fields as last given to the world
    float mass = 1.0f;
    float drag = 0.0f;
    float angular_drag = 0.0f;
    bool use_gravity = true;
    bool is_kinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetection collision_detection = CollisionDetection::Discrete;
    float friction = -1.0f;  // of the first solid collider; -1 until one is attached
    float bounciness = 0.0f;
  };

  BodyHandle3D body_;
  Built built_;
  std::vector<Collider*> attached_;  // colliders built on this body, in attach order
  Vec3 synced_position_{0.0f};       // the transform's world pose at the last sync
  Quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 body_position_{0.0f};  // the body's pose at the last sync
  Quat body_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  PendingMotion<Vec3, Vec3, Quat> pending_;
  Vec3 pending_angular_acceleration_{0.0f};  // radians/s^2 for the next step
};

}  // namespace qb::platform
