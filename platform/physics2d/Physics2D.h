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
#include "platform/physics2d/PhysicsTypes2D.h"

namespace qb::platform {

class Collider2D;
class Device;
class GameObject;
class PhysicsWorld2D;
class Rigidbody2D;
class Physics2D;
struct Collision;

// The 2D types the shared engine binding works with.
struct Physics2DTraits {
  using Subsystem = Physics2D;
  using BodyComponent = Rigidbody2D;
  using ColliderComponent = Collider2D;
  using World = PhysicsWorld2D;
  using Event = ContactEvent2D;
  using Side = ContactSide2D;
  using Handle = ColliderHandle2D;
  using Kind = ContactKind2D;
  using Velocity = Vec2;
  using WorldDef = WorldDef2D;
  using ColliderDef = ColliderDef2D;
  using BodyHandle = BodyHandle2D;
  static constexpr const char* kBodyName = "Rigidbody2D";
  // The contact as side a sees it: point, normal (from a towards b) and relative velocity.
  static void place(Collision& c, const ContactEvent2D& view);
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point{0.0f};       // world
  Vec2 normal{0.0f};      // unit surface normal at the hit, facing the ray origin
  float distance = 0.0f;  // world units from the ray origin
};

// The 2D physics of a device: one world per loaded scene, built from the Rigidbody2D and
// Collider2D components of its active objects (docs/engine.md, "Physics", has the rules). Each
// physics step it brings the world up to date with the components and transforms, steps it,
// writes the moving bodies' poses back and delivers the step's contact and trigger callbacks.
class Physics2D : public PhysicsBinding<Physics2DTraits> {
 public:
  explicit Physics2D(Device& device, const WorldDef2D& def = {});

  // Queries see the components as they are now (pending builds are done first). Hidden objects and
  // disabled colliders are never found.
  // Every collider containing the point, triggers included.
  std::vector<Collider2D*> overlap_point(Vec2 point);
  // Every collider overlapping the circle, triggers included.
  std::vector<Collider2D*> overlap_circle(Vec2 centre, float radius);
  // The nearest collider crossed by the ray within `distance`. A ray starting inside a collider
  // does not hit that collider.
  std::optional<RaycastHit2D> raycast(Vec2 origin, Vec2 direction, float distance = 1.0e4f,
                                      bool include_triggers = false);
  // The object a tap at a screen point (reference units, origin top-left) lands on, through the
  // main camera, onto the z = 0 plane: solid colliders win over triggers, then the one nearest the
  // camera, then the smallest. nullptr when nothing is there or no camera is enabled.
  GameObject* object_at_screen_point(Vec2 screen);

  // Brings the world up to date with the components now (each step and query does this itself).
  void sync();

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class PhysicsBinding<Physics2DTraits>;
  template <class, class>
  friend class PhysicsComponent;
  template <class>
  friend class PhysicsCollider;

  void sync_body(Rigidbody2D& rb);
  void build_body(Rigidbody2D& rb);
  void forget_pending(Rigidbody2D& rb);
  void sync_collider(Collider2D& c);
  void write_back(Rigidbody2D& rb);
  void before_step(PhysicsWorld2D& w, float dt);
  BodyHandle2D create_own_body(Collider2D& c);
  void shaped(Collider2D& c, const ColliderDef2D& want, float scale);
  static bool buildable(const ColliderDef2D& d);
  static bool same_geometry(const ColliderDef2D& a, const ColliderDef2D& b);
  static bool same_surface(const ColliderDef2D& a, const ColliderDef2D& b);
  static std::optional<float> uniform_ratio(const ColliderDef2D& base, const ColliderDef2D& want);
};

extern template class PhysicsBinding<Physics2DTraits>;

}  // namespace qb::platform
