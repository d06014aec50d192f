#pragma once
// Value types of the 2D physics world: handles, creation parameters, contact events and query hits.
// Units: world units are metres, angles are radians (counter-clockwise), time is seconds, mass is kg.

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace qb::platform {

using BodyHandle2D = PhysicsHandle<2, HandleKind::Body>;
using ColliderHandle2D = PhysicsHandle<2, HandleKind::Collider>;

enum class BodyType2D : std::uint8_t {
  Static,     // never moves; zero velocity, infinite mass
  Kinematic,  // moved by its velocity (or move_kinematic), pushes dynamic bodies, feels no forces
  Dynamic,    // moved by gravity, forces, impulses and contacts
};

struct BodyDef2D {
  BodyType2D type = BodyType2D::Static;
  glm::vec2 position{0.0f};         // body origin in world units
  float angle = 0.0f;               // radians
  glm::vec2 linear_velocity{0.0f};  // world units per second
  float angular_velocity = 0.0f;    // radians per second
  float gravity_scale = 1.0f;       // multiplier of the world gravity; 0 floats
  float linear_damping = 0.0f;      // 1/s, 0 = none
  float angular_damping = 0.0f;     // 1/s, 0 = none
  float mass = 0.0f;                // kg; 0 = computed from the colliders' densities (dynamic only)
  bool fixed_rotation = false;      // true: contacts and torques never rotate it
  bool bullet = false;              // continuous collision against other moving bodies (fast, small bodies)
  bool allow_sleep = true;          // false: never put to rest (every mutation wakes it anyway)
  bool enabled = true;              // false: no collisions, queries or simulation until enabled
  std::uint64_t key = 0;            // opaque owner key reported in events and queries
};

enum class ColliderShape2D : std::uint8_t { Box, Circle, Capsule, Polygon };

// Capsule orientation in the collider's own frame (before `angle`).
enum class CapsuleDirection2D : std::uint8_t {
  Vertical,    // caps at the top and bottom: size.y is the length, size.x the thickness
  Horizontal,  // caps at the left and right: size.x is the length, size.y the thickness
};

struct ColliderDef2D {
  ColliderShape2D shape = ColliderShape2D::Box;
  glm::vec2 size{1.0f};  // Box and Capsule: full width and height (world units)
  float radius = 0.5f;   // Circle: world units
  CapsuleDirection2D direction = CapsuleDirection2D::Vertical;
  std::vector<glm::vec2> points;    // Polygon: 3 to 8 points of a convex outline, collider frame
  glm::vec2 offset{0.0f};           // collider centre relative to the body origin, body frame
  float angle = 0.0f;               // radians, rotation of the collider in the body frame
  bool is_trigger = false;          // sensor: reports Trigger events, never pushes anything
  float density = 1.0f;             // kg per square world unit, >= 0
  float friction = 0.4f;            // >= 0; the pair uses sqrt(a * b)
  float restitution = 0.0f;         // 0 (no bounce) to 1; the pair uses max(a, b)
  std::uint16_t category = 0x0001;  // bits this collider belongs to
  std::uint16_t mask = 0xFFFF;      // categories it touches; both sides must accept each other
  std::uint64_t key = 0;            // opaque key of this collider (tells a rim from a trigger)

  static ColliderDef2D box(glm::vec2 full_size);
  static ColliderDef2D circle(float radius);
  static ColliderDef2D capsule(glm::vec2 full_size, CapsuleDirection2D direction);
  static ColliderDef2D polygon(std::vector<glm::vec2> convex_points);
};

struct WorldDef2D {
  glm::vec2 gravity{0.0f, -9.81f};  // world units per second squared
  int velocity_iterations = 8;      // solver passes per step; more = stiffer stacks
  int position_iterations = 3;      // overlap correction passes per step
  bool allow_sleep = true;          // resting bodies stop being simulated until touched or mutated
};

using ContactKind2D = ContactKind;

using ContactSide2D = ContactSide<2>;

// One event per collider pair; the engine forwards it to both sides (flipped() gives b's view).
// For trigger events `a` is a trigger collider (when both are triggers, either).
struct ContactEvent2D {
  ContactKind2D kind = ContactKind2D::CollisionEnter;
  ContactSide2D a;
  ContactSide2D b;
  glm::vec2 point{0.0f};              // CollisionEnter: mean world contact point, else zero
  glm::vec2 normal{0.0f};             // CollisionEnter: unit normal from a towards b, else zero
  glm::vec2 relative_velocity{0.0f};  // Enter events: velocity of b minus velocity of a before
                                      // the step's solve (at the contact point for collisions,
                                      // of the body origins for triggers); zero for exits

  // The same event seen from side b: sides swapped, normal and relative velocity negated.
  [[nodiscard]] ContactEvent2D flipped() const { return flipped_event(*this); }
};

struct QueryHit2D {
  BodyHandle2D body;
  ColliderHandle2D collider;
  std::uint64_t body_key = 0;
  std::uint64_t collider_key = 0;
  bool is_trigger = false;
};

struct RayHit2D {
  QueryHit2D hit;
  glm::vec2 point{0.0f};   // world
  glm::vec2 normal{0.0f};  // unit surface normal at the hit, facing the ray origin
  float distance = 0.0f;   // world units from the ray start
};

}  // namespace qb::platform
