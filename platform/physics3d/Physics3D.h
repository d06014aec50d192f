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
#include "platform/physics3d/PhysicsTypes3D.h"

namespace qb::platform {

class Collider;
class Device;
class GameObject;
class PhysicsWorld3D;
class Rigidbody;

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
class Physics3D : public Subsystem {
 public:
  explicit Physics3D(Device& device, const WorldDef3D& def = {});
  ~Physics3D() override;
  Physics3D(const Physics3D&) = delete;
  Physics3D& operator=(const Physics3D&) = delete;

  Vec3 gravity() const;
  void set_gravity(Vec3 gravity);  // world units/s^2; kept across scenes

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
  // The world of the loaded scene, or nullptr before anything needed one.
  PhysicsWorld3D* world() const { return world_.get(); }
  std::size_t body_count() const;

  void on_physics_step(Device& device, float dt) override;
  void on_scene_unloading(Device& device, Scene& scene) override;
  void on_scene_unloaded(Device& device) override;

 private:
  friend class Collider;
  friend class Rigidbody;

  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);
  void add(Collider& c);
  void remove(Collider& c);
  Rigidbody* rigidbody_for(const Collider& c) const;
  PhysicsWorld3D& ensure_world();

  void sync_body(Rigidbody& rb);
  void build_body(Rigidbody& rb);
  void drop_body(Rigidbody& rb);
  void sync_material(Rigidbody& rb);
  void sync_collider(Collider& c);
  void drop_collider(Collider& c);
  void write_back(Rigidbody& rb);
  void deliver(std::span<const ContactEvent3D> events);
  void deliver_stays(std::uint64_t generation);
  void send(const ContactEvent3D& e, ContactCallback kind, bool flipped = false);
  Collider* collider_by_id(std::uint64_t id) const;

  using Pairs = ContactPairs<ColliderHandle3D>;
  Pairs::Presence presence(const ContactSide3D& side) const;

  Device* device_;
  WorldDef3D def_;
  std::unique_ptr<PhysicsWorld3D> world_;
  std::uint64_t world_generation_ = 0;  // bumped when the world is dropped (stops a delivery)
  bool tearing_down_ = false;           // the scene is unloading: the world goes as a whole
  std::uint64_t next_id_ = 1;
  std::vector<Rigidbody*> bodies_;
  std::unordered_map<const GameObject*, Rigidbody*> body_of_object_;
  std::vector<Collider*> colliders_;
  std::unordered_map<std::uint64_t, Collider*> collider_of_id_;
  Pairs pairs_;
  std::vector<ContactEvent3D> events_;  // this step's events, copied out of the world
};

}  // namespace qb::platform
