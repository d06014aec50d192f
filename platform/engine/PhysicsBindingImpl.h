/*
 * Keeps a physics world in line with the registered components and turns its contact events into
 * calls on their objects. A step syncs the components, runs the world, writes poses back, then
 * delivers enters and exits and, last, the stays. Events name colliders by id, not by pointer, so
 * a lookup notices a component that a callback has removed. The world is created on first need and
 * dropped with its scene; world_generation_ then changes, which ends a delivery still in progress.
 * While a scene unloads, tearing_down_ keeps components from being taken out of the world one by
 * one.
 */
#pragma once
#if !defined(QB_INTERNALS_PHYSICS2D) && !defined(QB_INTERNALS_PHYSICS3D)
#error "platform/engine/PhysicsBindingImpl.h is private to the physics libraries: use Physics2D or Physics3D"
#endif
// Member definitions of PhysicsBinding; a physics library includes this once, in its subsystem's
// source, and instantiates the binding of its dimension there.
#include <cassert>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsBinding.h"
#include "platform/engine/Transform.h"

namespace qb::platform {

template <class Traits>
PhysicsBinding<Traits>::PhysicsBinding(Device& device, const typename Traits::WorldDef& def)
    : device_(&device), def_(def) {}

template <class Traits>
PhysicsBinding<Traits>::~PhysicsBinding() {
  // The device unloads its scene before its subsystems go, so nothing should be registered; if
  // something is, it must not call back into a freed subsystem.
  for (Body* rb : bodies_) rb->physics_ = nullptr;
  for (BodyCollider* c : colliders_) c->physics_ = nullptr;
}

template <class Traits>
std::size_t PhysicsBinding<Traits>::body_count() const {
  return world_ ? world_->body_count() : 0;
}

template <class Traits>
void PhysicsBinding<Traits>::set_gravity(Vector g) {
  assert(!glm::any(glm::isnan(g)) && !glm::any(glm::isinf(g)) && "gravity must be finite");
  // Kept in def_ as well, so a world created later starts with this gravity.
  def_.gravity = g;
  if (world_) world_->set_gravity(g);
}

template <class Traits>
typename Traits::World& PhysicsBinding<Traits>::ensure_world() {
  if (!world_) world_ = std::make_unique<World>(def_);
  return *world_;
}

template <class Traits>
bool PhysicsBinding<Traits>::sync_components() {
  if (!device_->scene() || nothing_registered()) return false;
  ensure_world();
  // Bodies go first because a collider is added to its body's handle, rb->body_. The sync calls
  // must not register or remove components, which would invalidate the iterators of these loops.
  for (Body* rb : bodies_) self().sync_body(*rb);
  for (BodyCollider* c : colliders_) self().sync_collider(*c);
  return true;
}

// c.wanted_ is the last shape asked for, c.built_ the one the world's collider was made from.
// After a rescale built_ stays as it was, so the next ratio is again taken from the original and
// rounding does not pile up: built at size 1, then asked for 2 and 3, the scales are 2 and 3, not
// 2 and 1.5.
template <class Traits>
void PhysicsBinding<Traits>::build_collider(BodyCollider& c, Body* rb, ColliderDef want) {
  World& w = *world_;
  if (c.is_built() && c.rigidbody_ != rb) drop_collider(c);  // it changed bodies
  if (!Derived::buildable(want)) {
    if (c.is_built()) drop_collider(c);
  } else if (!c.is_built()) {
    if (rb == nullptr) c.own_body_ = self().create_own_body(c);
    c.collider_ = w.add_collider(rb != nullptr ? rb->body_ : c.own_body_, want);
    c.rigidbody_ = rb;
    if (rb) rb->attached_.push_back(&c);
    c.built_ = want;
    self().shaped(c, want, 1.0f);
  } else if (!Derived::same_geometry(want, c.wanted_) || !Derived::same_surface(want, c.wanted_) ||
             want.is_trigger != c.wanted_.is_trigger) {
    if (want.is_trigger != c.built_.is_trigger) {
      w.set_collider_trigger(c.collider_, want.is_trigger);
      c.built_.is_trigger = want.is_trigger;
    }
    if (!Derived::same_geometry(want, c.wanted_) || !Derived::same_surface(want, c.wanted_)) {
      // Scaling is tried only while the surface matches what was built; a changed surface or an
      // uneven change of size needs a new collider, and with it a new handle.
      const std::optional<float> s =
          Derived::same_surface(want, c.built_) ? Derived::uniform_ratio(c.built_, want) : std::nullopt;
      if (s) {
        w.set_collider_scale(c.collider_, *s);
      } else {
        const auto body = w.body_of(c.collider_);
        w.remove_collider(c.collider_);
        c.collider_ = w.add_collider(body, want);
        c.built_ = want;
      }
      self().shaped(c, want, s.value_or(1.0f));
    }
  }
  // Stored on every path, so the next sync compares with the latest request and an unchanged one
  // leaves the built collider alone.
  c.wanted_ = std::move(want);
}

template <class Traits>
void PhysicsBinding<Traits>::on_physics_step(Device& device, float dt) {
  if (!device.scene() || (nothing_registered() && !world_)) return;
  self().sync();
  if (!world_) return;
  self().before_step(*world_, dt);
  const auto events = world_->step(dt);
  // Poses are written before delivery, so contact callbacks see the transforms as they are after
  // the step.
  for (Body* rb : bodies_) self().write_back(*rb);
  deliver_step(events);
}

// ---- registration ----------------------------------------------------------------------------

template <class Traits>
void PhysicsBinding<Traits>::add(Body& rb) {
  const GameObject* object = &rb.game_object();
  auto [it, inserted] = body_of_object_.try_emplace(object, &rb);
  // The ignored body gets no slot and no physics_ here, and rigidbody_for() cannot find it.
  if (!inserted) {
    device_->log().warn("'{}' has two {} components; the second is ignored", object->name(),
                        Traits::kBodyName);
    return;
  }
  rb.physics_ = &self();
  rb.slot_ = bodies_.size();
  bodies_.push_back(&rb);
}

// The last body fills the gap, so slots stay dense without shifting the list: of slots 0, 1 and 2,
// removing 0 moves the body in 2 there. The order of bodies_ is not kept. Call it only for a body
// that add() accepted, since slot_ is used unchecked.
template <class Traits>
void PhysicsBinding<Traits>::remove(Body& rb) {
  drop_body(rb);
  Body* last = bodies_.back();
  bodies_[rb.slot_] = last;
  last->slot_ = rb.slot_;
  bodies_.pop_back();
  body_of_object_.erase(&rb.game_object());
  rb.physics_ = nullptr;
  self().forget_pending(rb);
}

template <class Traits>
void PhysicsBinding<Traits>::add(BodyCollider& c) {
  // Ids start at 1, so 0 means none given yet. A collider that is removed and added again keeps
  // its id.
  if (c.id_ == 0) c.id_ = next_id_++;
  c.physics_ = &self();
  c.slot_ = colliders_.size();
  colliders_.push_back(&c);
  collider_of_id_[c.id_] = &c;
}

template <class Traits>
void PhysicsBinding<Traits>::remove(BodyCollider& c) {
  drop_collider(c);
  BodyCollider* last = colliders_.back();
  colliders_[c.slot_] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  collider_of_id_.erase(c.id_);
  c.physics_ = nullptr;
}

// Starts at the collider's own object and climbs towards the root, so the nearest body wins. Null
// means that no object on the way has a registered body.
template <class Traits>
typename Traits::BodyComponent* PhysicsBinding<Traits>::rigidbody_for(const BodyCollider& c) const {
  if (body_of_object_.empty()) return nullptr;
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    auto it = body_of_object_.find(&t->game_object());
    if (it != body_of_object_.end()) return it->second;
  }
  return nullptr;
}

template <class Traits>
typename Traits::ColliderComponent* PhysicsBinding<Traits>::collider_by_id(std::uint64_t id) const {
  auto it = collider_of_id_.find(id);
  return it == collider_of_id_.end() ? nullptr : it->second;
}

// Takes the body out of the world; its colliders are rebuilt on their own at the next sync.
template <class Traits>
void PhysicsBinding<Traits>::drop_body(Body& rb) {
  // The colliders' handles are only forgotten here, not removed one by one; destroying the body
  // below has to take them out of the world.
  for (BodyCollider* c : rb.attached_) {
    c->rigidbody_ = nullptr;
    c->collider_ = {};
  }
  rb.attached_.clear();
  if (world_ && !tearing_down_) world_->destroy_body(rb.body_);
  rb.body_ = {};
}

// With a body, the collider is removed from the world and from the body's attached_ list; without
// one, destroying own_body_ has to take the collider along. While the scene unloads only the
// component side is reset, because the whole world goes afterwards.
template <class Traits>
void PhysicsBinding<Traits>::drop_collider(BodyCollider& c) {
  const bool live = world_ && !tearing_down_;
  if (c.rigidbody_) {
    if (live) world_->remove_collider(c.collider_);
    std::erase(c.rigidbody_->attached_, &c);
    c.rigidbody_ = nullptr;
  }
  if (live && !c.own_body_.is_null()) world_->destroy_body(c.own_body_);
  c.own_body_ = {};
  c.collider_ = {};
}

// ---- contacts --------------------------------------------------------------------------------

template <class Traits>
void PhysicsBinding<Traits>::deliver_step(std::span<const Event> events) {
  // deliver() keeps pointers into events_, so it must not be refilled until the delivery ends.
  events_.assign(events.begin(), events.end());
  deliver(events_);
}

namespace physics_binding_detail {
template <class Kind>
ContactCallback callback_of(Kind kind) {
  switch (kind) {
    case Kind::CollisionEnter:
      return ContactCallback::CollisionEnter;
    case Kind::CollisionExit:
      return ContactCallback::CollisionExit;
    case Kind::TriggerEnter:
      return ContactCallback::TriggerEnter;
    case Kind::TriggerExit:
      return ContactCallback::TriggerExit;
  }
  return ContactCallback::CollisionEnter;
}
}  // namespace physics_binding_detail

// Compares the handle in the event with the one the component has now. If a collider was rebuilt
// and its handle went from h1 to h2, an event naming h1 reads as Replaced; an unregistered or
// destroyed collider reads as Gone.
template <class Traits>
typename PhysicsBinding<Traits>::Pairs::Presence PhysicsBinding<Traits>::presence(
    const typename Traits::Side& side) const {
  const BodyCollider* c = collider_by_id(side.collider_key);
  if (c == nullptr || c->destroyed()) return Pairs::Presence::Gone;
  return c->collider_ == side.collider ? Pairs::Presence::Current : Pairs::Presence::Replaced;
}

// An enter is sent at once if pairs_ accepts it. An exit may be held back until the whole list has
// been read, so that later events of the same step can settle whether it still counts.
template <class Traits>
void PhysicsBinding<Traits>::deliver(std::span<const Event> events) {
  using Kind = typename Traits::Kind;
  using physics_binding_detail::callback_of;
  const std::uint64_t generation = world_generation_;
  pairs_.begin_step();
  std::vector<const Event*> deferred;
  for (const Event& e : events) {
    if (world_generation_ != generation) return;  // a callback replaced the scene
    const bool trigger = e.kind == Kind::TriggerEnter || e.kind == Kind::TriggerExit;
    const typename Pairs::Side a{e.a.collider_key, e.a.collider};
    const typename Pairs::Side b{e.b.collider_key, e.b.collider};
    if (e.kind == Kind::CollisionEnter || e.kind == Kind::TriggerEnter) {
      if (pairs_.enter(a, b, trigger)) send(e, callback_of(e.kind));
      continue;
    }
    switch (pairs_.exit(a, presence(e.a), b, presence(e.b), trigger)) {
      case Pairs::ExitAction::Deliver:
        send(e, callback_of(e.kind));
        break;
      case Pairs::ExitAction::Defer:
        deferred.push_back(&e);
        break;
      case Pairs::ExitAction::Drop:
        break;
    }
  }
  for (const Event* e : deferred) {
    if (world_generation_ != generation) return;
    const bool trigger = e->kind == Kind::TriggerExit;
    // finish_deferred() comes first in the condition, so it runs for each held exit reached, even
    // when a collider has gone and nothing is sent.
    if (pairs_.finish_deferred({e->a.collider_key, e->a.collider}, {e->b.collider_key, e->b.collider},
                               trigger) &&
        presence(e->a) != Pairs::Presence::Gone && presence(e->b) != Pairs::Presence::Gone) {
      send(*e, callback_of(e->kind));
    }
  }
  deliver_stays(generation);
}

// The pairs that went on touching through the step, as collision or trigger stays. The world
// reports no event for them, so the point and normal are zero; the relative velocity is this
// side's minus the other's after the step.
template <class Traits>
void PhysicsBinding<Traits>::deliver_stays(std::uint64_t generation) {
  using Velocity = typename Traits::Velocity;
  for (const typename Pairs::Lasting& p : pairs_.lasting()) {
    if (world_generation_ != generation) return;
    const BodyCollider* a = collider_by_id(p.low);
    const BodyCollider* b = collider_by_id(p.high);
    // A callback earlier in this step may have removed either collider.
    if (a == nullptr || b == nullptr || a->destroyed() || b->destroyed()) continue;
    const auto velocity = [](const BodyCollider& c) {
      return c.rigidbody_ ? c.rigidbody_->velocity() : Velocity{0.0f};
    };
    Event e;
    e.a.collider = a->collider_;
    e.a.collider_key = p.low;
    e.a.is_trigger = a->is_trigger;
    e.b.collider = b->collider_;
    e.b.collider_key = p.high;
    e.b.is_trigger = b->is_trigger;
    e.relative_velocity = velocity(*b) - velocity(*a);
    send(e, p.trigger ? ContactCallback::TriggerStay : ContactCallback::CollisionStay);
  }
}

// Tells side a, then side b (when `flipped`, the other way round) of the event. Each side is the
// collider's object and, if different, its body's object.
template <class Traits>
void PhysicsBinding<Traits>::send(const Event& e, ContactCallback kind, bool flipped) {
  const Event view = flipped ? e.flipped() : e;
  BodyCollider* self_collider = collider_by_id(view.a.collider_key);
  BodyCollider* other = collider_by_id(view.b.collider_key);
  if (self_collider == nullptr || other == nullptr) return;
  // The refs are held across the callback, which may destroy either collider; the raw pointers are
  // read again only after both refs have been tested.
  const Ref<BodyCollider> self_ref = self_collider->template ref<BodyCollider>();
  const Ref<BodyCollider> other_ref = other->template ref<BodyCollider>();
  if (!self_ref || !other_ref) return;

  Collision c;
  c.other = other->game_object().ref();
  c.other_collider = other_ref;
  c.collider = self_ref;
  Traits::place(c, view);
  GameObject& object = self_collider->game_object();
  send_contact(object, kind, c);
  if (self_ref && other_ref && self_collider->rigidbody_ &&
      &self_collider->rigidbody_->game_object() != &object) {
    send_contact(self_collider->rigidbody_->game_object(), kind, c);
  }
  // The second pass looks both colliders up again, so side b hears nothing if side a's callback
  // removed one. It runs with flipped set, which ends the recursion.
  if (!flipped) send(e, kind, true);
}

// ---- scenes ----------------------------------------------------------------------------------

template <class Traits>
void PhysicsBinding<Traits>::on_scene_unloading(Device&, Scene&) {
  tearing_down_ = true;
}

template <class Traits>
void PhysicsBinding<Traits>::on_scene_unloaded(Device&) {
  // Every component left the world while the scene's objects were destroyed.
  for (Body* rb : bodies_) drop_body(*rb);
  for (BodyCollider* c : colliders_) drop_collider(*c);
  world_.reset();
  // deliver() and deliver_stays() compare this number before each event and stop once it has
  // changed.
  ++world_generation_;
  pairs_.clear();
  events_.clear();
  // Reset last, so that the drops above leave the world untouched.
  tearing_down_ = false;
}

}  // namespace qb::platform
