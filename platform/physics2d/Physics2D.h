#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/ContactPairs.h"
#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"
#include "platform/physics2d/PhysicsTypes2D.h"

namespace qb::platform {

class Collider2D;
class Device;
class GameObject;
class PhysicsWorld2D;
class Rigidbody2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point{0.0f};   // world
  Vec2 normal{0.0f};  // unit surface normal at the hit, facing the ray origin
  float distance = 0.0f;  // world units from the ray origin
};

// The 2D physics of a device: one world per loaded scene, built from the Rigidbody2D and
// Collider2D components of its active objects (docs/engine.md, "Physics", has the rules). Each
// physics step it brings the world up to date with the components and transforms, steps it,
// writes the moving bodies' poses back and delivers the step's contact and trigger callbacks.
class Physics2D : public Subsystem {
 public:
  explicit Physics2D(Device& device, const WorldDef2D& def = {});
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  Vec2 gravity() const;
  void set_gravity(Vec2 gravity);  // world units/s^2; kept across scenes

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
  // The world of the loaded scene, or nullptr before anything needed one.
  PhysicsWorld2D* world() const { return world_.get(); }
  std::size_t body_count() const;

  void on_physics_step(Device& device, float dt) override;
  void on_scene_unloading(Device& device, Scene& scene) override;
  void on_scene_unloaded(Device& device) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;

  void add(Rigidbody2D& rb);
  void remove(Rigidbody2D& rb);
  void add(Collider2D& c);
  void remove(Collider2D& c);
  Rigidbody2D* rigidbody_for(const Collider2D& c) const;
  PhysicsWorld2D& ensure_world();

  void sync_body(Rigidbody2D& rb);
  void build_body(Rigidbody2D& rb);
  void drop_body(Rigidbody2D& rb);
  void sync_collider(Collider2D& c);
  void drop_collider(Collider2D& c);
  void write_back(Rigidbody2D& rb);
  void deliver(std::span<const ContactEvent2D> events);
  void deliver_stays(std::uint64_t generation);
  void send(const ContactEvent2D& e, ContactCallback kind, bool flipped = false);
  Collider2D* collider_by_id(std::uint64_t id) const;

  using Pairs = ContactPairs<ColliderHandle2D>;
  Pairs::Presence presence(const ContactSide2D& side) const;

  Device* device_;
  WorldDef2D def_;
  std::unique_ptr<PhysicsWorld2D> world_;
  std::uint64_t world_generation_ = 0;  // bumped when the world is dropped (stops a delivery)
  bool tearing_down_ = false;           // the scene is unloading: the world goes as a whole
  std::uint64_t next_id_ = 1;
  std::vector<Rigidbody2D*> bodies_;
  std::unordered_map<const GameObject*, Rigidbody2D*> body_of_object_;
  std::vector<Collider2D*> colliders_;
  std::unordered_map<std::uint64_t, Collider2D*> collider_of_id_;
  Pairs pairs_;
  std::vector<ContactEvent2D> events_;  // this step's events, copied out of the world
};

}  // namespace qb::platform
