#pragma once
// The engine side of a physics world, shared by the 2D and 3D subsystems: the registry of body
// and collider components, the map from a world's collider keys back to components, and the
// delivery of a step's contact events to the objects (enter and exit through ContactPairs, stays
// for the pairs that went on touching). The dimension-specific subsystem derives from it and adds
// building, stepping and queries.
//
// `Traits` names the types of one dimension:
//   Subsystem (the derived class), BodyComponent, ColliderComponent, World, Event (with kind, a, b, point,
//   normal, relative_velocity and flipped()), Side (Event::a and ::b), Handle (a collider handle), Kind (the
//   event kind enum), Velocity (Vec2 or Vec3), WorldDef (with gravity); static constexpr const char*
//   kBodyName (for the log); static void place(Collision&, const Event&) fills point, normal and relative
//   velocity as the event's side a sees them, and is_2d.
// The derived subsystem provides forget_pending(Body&) (clears what was waiting for the next
// step), sync() (brings the world up to date, through sync_components()), sync_body(Body&),
// sync_collider(BodyCollider&), before_step(World&, float dt) (what the bodies give the world for
// this step), write_back(Body&) (a moved body's pose onto its transform), for build_collider the
// static buildable, same_geometry, same_surface and uniform_ratio of two ColliderDefs,
// create_own_body(BodyCollider&) (the static body of a collider without a body) and
// shaped(BodyCollider&, const ColliderDef&, float scale) (notes the shape the world now has), and
// befriends this class.
//
// The member definitions are in PhysicsBindingImpl.h, included and explicitly instantiated only by
// each physics library.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/ContactPairs.h"
#include "platform/engine/Subsystem.h"

namespace qb::platform {

class Device;
class GameObject;
class Scene;

template <class Traits>
class PhysicsBinding : public Subsystem {
 public:
  using Derived = typename Traits::Subsystem;
  using Body = typename Traits::BodyComponent;
  using BodyCollider = typename Traits::ColliderComponent;
  using World = typename Traits::World;
  using Event = typename Traits::Event;
  using Vector = typename Traits::Velocity;
  using ColliderDef = typename Traits::ColliderDef;

  ~PhysicsBinding() override;
  PhysicsBinding(const PhysicsBinding&) = delete;
  PhysicsBinding& operator=(const PhysicsBinding&) = delete;

  Vector gravity() const { return def_.gravity; }
  void set_gravity(Vector gravity);  // world units/s^2; kept across scenes

  // The world of the loaded scene, or nullptr before anything needed one.
  World* world() const { return world_.get(); }
  std::size_t body_count() const;

  // Brings the world up to date with the components, steps it, writes the moving bodies' poses
  // back and delivers the step's contacts.
  void on_physics_step(Device& device, float dt) override;
  void on_scene_unloading(Device& device, Scene& scene) override;
  void on_scene_unloaded(Device& device) override;

 protected:
  PhysicsBinding(Device& device, const typename Traits::WorldDef& def);

  World& ensure_world();

  void add(Body& rb);
  void remove(Body& rb);
  void add(BodyCollider& c);
  void remove(BodyCollider& c);
  // The body a collider belongs to: the one on its object or on the nearest ancestor.
  Body* rigidbody_for(const BodyCollider& c) const;
  BodyCollider* collider_by_id(std::uint64_t id) const;
  void drop_body(Body& rb);
  void drop_collider(BodyCollider& c);
  bool nothing_registered() const { return bodies_.empty() && colliders_.empty(); }
  // Builds or updates the world from every registered body, then every collider; false, doing
  // nothing, while no scene is loaded or nothing is registered.
  bool sync_components();
  // Gives a collider the shape `want` in the world (its fields and transform as they are now, on
  // `rb`, its body now, or on its own static body when that is null): out of the world while it
  // cannot be built, dropped when it changed bodies, added when new, else its trigger flag flipped
  // and its shape rescaled in place (contacts that still touch go on) or rebuilt.
  void build_collider(BodyCollider& c, Body* rb, ColliderDef want);
  // Copies the step's events out of the world and tells the objects.
  void deliver_step(std::span<const Event> events);

  Device* device_;
  typename Traits::WorldDef def_;
  std::unique_ptr<World> world_;
  bool tearing_down_ = false;  // the scene is unloading: the world goes as a whole
  std::vector<Body*> bodies_;
  std::vector<BodyCollider*> colliders_;

 private:
  using Pairs = ContactPairs<typename Traits::Handle>;

  Derived& self() { return static_cast<Derived&>(*this); }
  typename Pairs::Presence presence(const typename Traits::Side& side) const;
  void deliver(std::span<const Event> events);
  void deliver_stays(std::uint64_t generation);
  void send(const Event& e, ContactCallback kind, bool flipped = false);

  std::uint64_t world_generation_ = 0;  // bumped when the world is dropped (stops a delivery)
  std::uint64_t next_id_ = 1;
  std::unordered_map<const GameObject*, Body*> body_of_object_;
  std::unordered_map<std::uint64_t, BodyCollider*> collider_of_id_;
  Pairs pairs_;
  std::vector<Event> events_;  // this step's events, copied out of the world
};

}  // namespace qb::platform
