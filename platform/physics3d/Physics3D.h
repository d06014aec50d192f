#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/ContactPairs.h"
#include "platform/engine/Math.h"
#include "platform/engine/PhysicsBinding.h"
#include "platform/physics3d/PhysicsTypes3D.h"

namespace qb::platform {

class Collider;
class Device;
class GameObject;
class PhysicsWorld3D;
class Rigidbody;
class Physics3D;
struct Collision;

// The 3D types the shared engine binding works with.
struct Physics3DTraits {
  using Subsystem = Physics3D;
  using BodyComponent = Rigidbody;
  using ColliderComponent = Collider;
  using World = PhysicsWorld3D;
  using Event = ContactEvent3D;
  using Side = ContactSide3D;
  using Handle = ColliderHandle3D;
  using Kind = ContactKind3D;
  using Velocity = Vec3;
  using WorldDef = WorldDef3D;
  using ColliderDef = ColliderDef3D;
  using BodyHandle = BodyHandle3D;
  static constexpr const char* kBodyName = "Rigidbody";
  // The contact as side a sees it: point, normal (from a towards b) and relative velocity.
  static void place(Collision& c, const ContactEvent3D& view);
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};       // world
  Vec3 normal{0.0f};      // unit surface normal at the hit
  float distance = 0.0f;  // world units from the ray origin
};

// The 3D physics of a device: one world per loaded scene, built from the Rigidbody and Collider
// components of its active objects (docs/engine.md, "Physics", has the rules). Each physics step it
// brings the world up to date with the components and transforms, steps it, writes the dynamic
// bodies' poses back and delivers the step's contact and trigger callbacks.
class Physics3D : public PhysicsBinding<Physics3DTraits> {
 public:
  explicit Physics3D(Device& device, const WorldDef3D& def = {});

  // Queries see the components as they are now (pending builds are done first). Hidden objects and
  // disabled colliders are never found.
  // The nearest collider hit by the ray within max_distance; a ray starting inside a convex
  // collider does not hit that one.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = 1.0e4f,
                                    bool include_triggers = false);
  // Every collider hit, nearest first.
  std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = 1.0e4f,
                                      bool include_triggers = false);
  // The object a tap at a screen point (reference units, origin top-left) lands on: the first
  // solid collider along the main camera's ray through it, else the first trigger. nullptr when
  // nothing is hit or no camera is enabled.
  GameObject* object_at_screen_point(Vec2 screen);

  // Brings the world up to date with the components now (each step and query does this itself).
  void sync();

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class PhysicsBinding<Physics3DTraits>;
  template <class, class>
  friend class PhysicsComponent;
  template <class>
  friend class PhysicsCollider;

  void sync_body(Rigidbody& rb);
  void build_body(Rigidbody& rb);
  void forget_pending(Rigidbody& rb);
  void sync_material(Rigidbody& rb);
  void sync_collider(Collider& c);
  void write_back(Rigidbody& rb);
  void before_step(PhysicsWorld3D& w, float dt);
  BodyHandle3D create_own_body(Collider& c);
  void shaped(Collider&, const ColliderDef3D&, float) {}  // nothing kept beyond the def
  static bool buildable(const ColliderDef3D& d);
  static bool same_geometry(const ColliderDef3D& a, const ColliderDef3D& b);
  // A 3D collider's surface is its body's material, never part of its shape.
  static bool same_surface(const ColliderDef3D&, const ColliderDef3D&) { return true; }
  static std::optional<float> uniform_ratio(const ColliderDef3D& base, const ColliderDef3D& want);
};

extern template class PhysicsBinding<Physics3DTraits>;

}  // namespace qb::platform
