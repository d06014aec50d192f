#pragma once
// Value types of the 3D physics world: handles, creation parameters, contact events and ray hits.
// Units: world units are metres, angles are radians, time is seconds, mass is kg. +y is up.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace qb::platform {

using BodyHandle3D = PhysicsHandle<3, HandleKind::Body>;
using ColliderHandle3D = PhysicsHandle<3, HandleKind::Collider>;

enum class BodyType3D : std::uint8_t {
  Static,     // never moves by itself (it may be teleported); infinite mass
  Kinematic,  // moved by its velocity or move_kinematic, pushes dynamic bodies, feels no forces
  Dynamic,    // moved by gravity, forces, impulses and contacts
};

struct BodyDef3D {
  BodyType3D type = BodyType3D::Static;
  glm::vec3 position{0.0f};                    // body origin and mass centre, world units
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // unit quaternion (w, x, y, z)
  float mass = 1.0f;                           // kg, > 0; used by dynamic bodies only
  glm::vec3 linear_velocity{0.0f};             // world units per second
  glm::vec3 angular_velocity{0.0f};            // radians per second, world axes
  float linear_damping = 0.0f;                 // 0 (none) to 1
  float angular_damping = 0.05f;               // 0 (none) to 1
  float friction = 0.5f;                       // >= 0; a pair uses a * b
  float rolling_friction = 0.0f;               // >= 0; slows rolling spheres
  float restitution = 0.0f;                    // 0 (no bounce) to 1; a pair uses a * b
  bool use_gravity = true;                     // false: the world gravity does not pull it
  glm::bvec3 freeze_position{false};           // per world axis: true = never moves along it
  glm::bvec3 freeze_rotation{false};           // per world axis: true = never turns about it
  bool continuous = false;                     // swept collision for fast, small dynamic bodies
  bool allow_sleep = true;                     // false: never put to rest (mutations wake it anyway)
  bool enabled = true;                         // false: out of the simulation, contacts and queries
  std::uint64_t key = 0;                       // opaque owner key reported in events and queries
};

enum class ColliderShape3D : std::uint8_t { Box, Sphere, Capsule, Cylinder, Mesh };
enum class Axis3D : std::uint8_t { X, Y, Z };

// The solid colliders of one body act as one compound shape around the body origin (the mass
// centre); each trigger collider is tested on its own. A solid Mesh on a static or kinematic body
// must be that body's only solid collider; on a dynamic body a mesh stands for its convex hull
// (grown by a 0.01 skin).
struct ColliderDef3D {
  ColliderShape3D shape = ColliderShape3D::Box;
  glm::vec3 size{1.0f};                        // Box: full extents (world units)
  float radius = 0.5f;                         // Sphere, Capsule, Cylinder
  float height = 2.0f;                         // Capsule: tip to tip (>= 2 radius); Cylinder: full
  Axis3D axis = Axis3D::Y;                     // Capsule and Cylinder: long axis in the collider frame
  std::vector<glm::vec3> vertices;             // Mesh: collider frame
  std::vector<std::uint32_t> indices;          // Mesh: three per triangle
  glm::vec3 offset{0.0f};                      // collider centre in the body frame
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // collider rotation in the body frame
  bool is_trigger = false;                     // reports Trigger events, never pushes anything
  std::uint16_t category = 0x0001;             // bits this collider belongs to (solids of a body: OR-ed)
  std::uint16_t mask = 0xFFFF;                 // categories it touches; both sides must accept
  std::uint64_t key = 0;                       // opaque key of this collider

  static ColliderDef3D box(glm::vec3 full_size);
  static ColliderDef3D sphere(float radius);
  static ColliderDef3D capsule(float radius, float height, Axis3D axis = Axis3D::Y);
  static ColliderDef3D cylinder(float radius, float height, Axis3D axis = Axis3D::Y);
  static ColliderDef3D mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
};

struct WorldDef3D {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // world units per second squared
  int solver_iterations = 10;             // more = stiffer stacks
  // Shapes count as touching when their closest points are at most this far apart (world units);
  // keeps resting contacts, which hover around zero distance, from flickering.
  float touch_distance = 0.002f;
};

using ContactKind3D = ContactKind;

using ContactSide3D = ContactSide<3>;

// One event per collider pair; the engine forwards it to both sides (flipped() gives b's view).
// For trigger events `a` is a trigger collider (when both are triggers, either).
struct ContactEvent3D {
  ContactKind3D kind = ContactKind3D::CollisionEnter;
  ContactSide3D a;
  ContactSide3D b;
  glm::vec3 point{0.0f};              // Enter events: mean world point of the touching contacts
  glm::vec3 normal{0.0f};             // Enter events: unit normal from a towards b
  float impulse = 0.0f;               // CollisionEnter: normal impulse of the step (N s), else 0
  glm::vec3 relative_velocity{0.0f};  // Enter events: velocity of b minus velocity of a at the
                                      // point, as they were before the step; zero for exits

  // The same event seen from side b: sides swapped, normal and relative velocity negated.
  [[nodiscard]] ContactEvent3D flipped() const { return flipped_event(*this); }
};

struct RayQuery3D {
  bool include_triggers = false;
  std::uint16_t mask = 0xFFFF;  // categories the ray can hit
};

struct RayHit3D {
  BodyHandle3D body;
  ColliderHandle3D collider;
  std::uint64_t body_key = 0;
  std::uint64_t collider_key = 0;
  bool is_trigger = false;
  glm::vec3 point{0.0f};   // world
  glm::vec3 normal{0.0f};  // unit surface normal at the hit, world
  float distance = 0.0f;   // world units from the ray origin
};

}  // namespace qb::platform
