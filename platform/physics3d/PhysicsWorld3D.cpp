/*
 * Steps the world and carries out requests on bodies, colliders and rays that arrive as handles. A
 * handle is first resolved to its record, and a stale one makes setters do nothing and getters
 * return a neutral value. Cheap changes go straight to the Bullet body and usually wake it, while
 * changes to type, colliders or scale go through rebuild, which makes the shapes anew. The record
 * holds what must survive a rebuild or a change of type, such as mass, freezes and kinematic
 * velocity. Ray casts gather raw Bullet hits, then reduce them to the nearest one per collider.
 */
#include "platform/physics3d/PhysicsWorld3D.h"

#include "platform/physics/detail/WorldFrontImpl.h"
#include "platform/physics3d/detail/WorldImpl3D.h"

namespace qb::platform {

// ---- World -------------------------------------------------------------------------------------

template class physics_detail::WorldFront<WorldImpl3D, BodyHandle3D, ColliderHandle3D, ContactEvent3D>;

PhysicsWorld3D::PhysicsWorld3D(const WorldDef3D& def) : WorldFront(std::make_unique<Impl>(def)) {}

// Touches are collected only after the step has moved the bodies, then compared with the earlier
// set to produce events.
void WorldImpl3D::advance(float dt) {
  prepare_step(dt);
  // With 0 substeps Bullet advances by exactly dt in one step, with no splitting and no
  // interpolation. Choosing a steady dt is up to the caller.
  world->stepSimulation(dt, 0);
  diff_touches(collect_touches());
}

void PhysicsWorld3D::set_gravity(glm::vec3 g) {
  assert(finite(g) && "gravity must be finite");
  impl_->world->setGravity(to_bt(g));
  // Bullet hands new gravity only to active bodies it holds. The loop also reaches sleeping and
  // disabled ones, and wakes dynamic bodies so that resting ones respond.
  impl_->bodies.for_each([&](std::uint32_t, std::uint32_t, Impl::BodyRecord& b) {
    impl_->refresh_gravity(b);
    Impl::wake(b);
  });
}

glm::vec3 PhysicsWorld3D::gravity() const {
  return to_glm(impl_->world->getGravity());
}

// ---- Bodies ------------------------------------------------------------------------------------

BodyHandle3D PhysicsWorld3D::create_body(const BodyDef3D& def) {
  assert(finite(def.position) && unit(def.rotation) && finite(def.linear_velocity) &&
         finite(def.angular_velocity) && "body state must be finite with a unit rotation");
  assert(def.mass > 0.0f && def.friction >= 0.0f && def.rolling_friction >= 0.0f && def.restitution >= 0.0f &&
         def.linear_damping >= 0.0f && def.angular_damping >= 0.0f && "body parameters out of range");
  Impl& w = *impl_;
  // Inserts a blank record first, because its index is needed for the user index and for rebuild.
  const auto [index, generation] = w.bodies.insert({});
  Impl::BodyRecord& b = *w.bodies.at(index);
  b.empty = std::make_unique<btEmptyShape>();
  // The body starts with mass 0 and the empty shape, which must outlive it; rebuild sets the real
  // mass. With no motion state, the pose is read from and written to the body directly.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.empty.get());
  info.m_startWorldTransform = to_bt(def.position, def.rotation);
  info.m_linearDamping = def.linear_damping;
  info.m_angularDamping = def.angular_damping;
  info.m_friction = def.friction;
  info.m_rollingFriction = def.rolling_friction;
  info.m_restitution = def.restitution;
  // Speeds below which a body may be put to sleep, in world units and radians per second.
  info.m_linearSleepingThreshold = 0.05f;
  info.m_angularSleepingThreshold = 0.05f;
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(static_cast<int>(index));
  // -1 marks the solid body itself; trigger objects hold their collider index here.
  b.rb->setUserIndex2(-1);
  b.type = def.type;
  b.key = def.key;
  b.mass = def.mass;
  b.use_gravity = def.use_gravity;
  b.allow_sleep = def.allow_sleep;
  b.continuous = def.continuous;
  b.enabled = def.enabled;
  b.freeze_position = def.freeze_position;
  b.freeze_rotation = def.freeze_rotation;
  // Needs the type, mass, freezes and flags copied above, and puts the body into the world if it
  // is enabled.
  w.rebuild(index);
  const BodyHandle3D handle{index, generation};
  // Going through the setters applies the rules for each type: a static body ignores the velocity,
  // a kinematic one also records it, and a dynamic one loses the part along frozen axes.
  set_linear_velocity(handle, def.linear_velocity);
  set_angular_velocity(handle, def.angular_velocity);
  return handle;
}

// The world lets go first, then the rigid body is freed while the shapes it points to still exist,
// and the record goes last.
void PhysicsWorld3D::destroy_body(BodyHandle3D body) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.get(body);
  if (b == nullptr) return;
  w.remove_from_world(*b);
  b->rb.reset();
  w.erase_body(body.index);
}

// A stale handle gives the zero vector, which looks the same as a body at the origin.
glm::vec3 PhysicsWorld3D::position(BodyHandle3D body) const {
  const btRigidBody* r = impl_->rb(body);
  return r != nullptr ? to_glm(r->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld3D::rotation(BodyHandle3D body) const {
  const btRigidBody* r = impl_->rb(body);
  return r != nullptr ? to_glm(r->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// A jump, not a motion: velocity is kept, a pending kinematic target is dropped and a dynamic body
// wakes. It works for all body types.
void PhysicsWorld3D::set_transform(BodyHandle3D body, glm::vec3 p, glm::quat q) {
  assert(finite(p) && unit(q) && "transform must be finite with a unit rotation");
  if (Impl::BodyRecord* b = impl_->get(body)) impl_->teleport(*b, to_bt(p, q));
}

// Reads the current rotation back so that only the position changes. For a stale handle that is
// the identity, which passes the assert before set_transform ignores the call.
void PhysicsWorld3D::set_position(BodyHandle3D body, glm::vec3 p) {
  set_transform(body, p, rotation(body));
}
void PhysicsWorld3D::set_rotation(BodyHandle3D body, glm::quat q) {
  set_transform(body, position(body), q);
}

glm::vec3 PhysicsWorld3D::linear_velocity(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return glm::vec3(0.0f);
  // Bullet overwrites a kinematic body's velocity with one derived from its pose changes, so the
  // requested value is kept in the record and returned from there.
  return b->type == BodyType3D::Kinematic ? b->kinematic_velocity : to_glm(b->rb->getLinearVelocity());
}

glm::vec3 PhysicsWorld3D::angular_velocity(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return glm::vec3(0.0f);
  return b->type == BodyType3D::Kinematic ? b->kinematic_angular_velocity
                                          : to_glm(b->rb->getAngularVelocity());
}

void PhysicsWorld3D::set_linear_velocity(BodyHandle3D body, glm::vec3 v) {
  assert(finite(v) && "velocity must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type == BodyType3D::Static) return;
  if (b->type == BodyType3D::Kinematic) b->kinematic_velocity = v;
  b->rb->setLinearVelocity(to_bt(v));
  // Must follow the assignment, which would otherwise bring motion back to a frozen axis.
  Impl::clamp_to_free_axes(*b);
  Impl::wake(*b);
}

void PhysicsWorld3D::set_angular_velocity(BodyHandle3D body, glm::vec3 w) {
  assert(finite(w) && "angular velocity must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type == BodyType3D::Static) return;
  if (b->type == BodyType3D::Kinematic) b->kinematic_angular_velocity = w;
  b->rb->setAngularVelocity(to_bt(w));
  Impl::clamp_to_free_axes(*b);
  Impl::wake(*b);
}

BodyType3D PhysicsWorld3D::type(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr ? b->type : BodyType3D::Static;
}

void PhysicsWorld3D::set_type(BodyHandle3D body, BodyType3D t) {
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type == t) return;
  const BodyType3D before = b->type;
  b->type = t;
  b->has_target = false;
  // Motion carries over from dynamic to kinematic: a body sliding at 3 units per second keeps that
  // as its kinematic velocity. From static it starts at rest. The read must come before rebuild.
  if (t == BodyType3D::Kinematic) {
    b->kinematic_velocity =
        before == BodyType3D::Dynamic ? to_glm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
    b->kinematic_angular_velocity =
        before == BodyType3D::Dynamic ? to_glm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
  }
  // The other way round, the recorded velocity is the reliable one and goes back to Bullet. A body
  // that was static needs nothing, as rebuild has already zeroed its velocity.
  if (t == BodyType3D::Dynamic && before == BodyType3D::Kinematic) {
    b->rb->setLinearVelocity(to_bt(b->kinematic_velocity));
    b->rb->setAngularVelocity(to_bt(b->kinematic_angular_velocity));
  }
  // A kinematic pose read back after the change must not imply motion.
  b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
  // The type decides between hull and triangle mesh, and sets mass, flags and factors, so
  // everything is made anew.
  impl_->rebuild(body.index);
}

// Reports 0 for static and kinematic bodies, although the record keeps their mass for a later
// change to dynamic.
float PhysicsWorld3D::mass(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr && b->type == BodyType3D::Dynamic ? b->mass : 0.0f;
}

void PhysicsWorld3D::set_mass(BodyHandle3D body, float kg) {
  assert(kg > 0.0f && std::isfinite(kg) && "mass must be positive");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->mass == kg) return;
  b->mass = kg;
  // Other types only store the value; rebuild applies it once the body becomes dynamic.
  if (b->type != BodyType3D::Dynamic) return;
  // The order matters: the new inertia feeds the world tensor, and gravity is a force that must be
  // worked out again from the new mass.
  b->rb->setMassProps(kg, impl_->inertia_of(*b, kg));
  b->rb->updateInertiaTensor();
  impl_->refresh_gravity(*b);
  Impl::wake(*b);
}

bool PhysicsWorld3D::uses_gravity(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr && b->use_gravity;
}

void PhysicsWorld3D::set_use_gravity(BodyHandle3D body, bool on) {
  Impl::BodyRecord* b = impl_->get(body);
  // An unchanged value returns early and so does not wake a sleeping body.
  if (b == nullptr || b->use_gravity == on) return;
  b->use_gravity = on;
  impl_->refresh_gravity(*b);
  Impl::wake(*b);
}

// Written straight to the rigid body, which rebuild keeps, so the values survive changes of type
// and shape. A sleeping body is not woken.
void PhysicsWorld3D::set_damping(BodyHandle3D body, float linear, float angular) {
  assert(linear >= 0.0f && angular >= 0.0f && "damping must not be negative");
  if (btRigidBody* r = impl_->rb(body)) r->setDamping(linear, angular);
}

void PhysicsWorld3D::set_material(BodyHandle3D body, float friction, float restitution) {
  assert(friction >= 0.0f && restitution >= 0.0f && "material values must not be negative");
  if (btRigidBody* r = impl_->rb(body)) {
    r->setFriction(friction);
    r->setRestitution(restitution);
  }
}

void PhysicsWorld3D::set_freeze(BodyHandle3D body, glm::bvec3 position_axes, glm::bvec3 rotation_axes) {
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return;
  b->freeze_position = position_axes;
  b->freeze_rotation = rotation_axes;
  // Static and kinematic bodies keep factors of zero; the stored axes take effect when rebuild
  // runs for a dynamic body.
  if (b->type != BodyType3D::Dynamic) return;
  b->rb->setLinearFactor(factor(position_axes));
  b->rb->setAngularFactor(factor(rotation_axes));
  Impl::clamp_to_free_axes(*b);
  Impl::wake(*b);
}

bool PhysicsWorld3D::enabled(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr && b->enabled;
}

void PhysicsWorld3D::set_enabled(BodyHandle3D body, bool on) {
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->enabled == on) return;
  b->enabled = on;
  if (on) {
    // Only rebuild adds a body to the world, so enabling goes through it. Disabling just takes the
    // body out and keeps its shapes, colliders and handles.
    impl_->rebuild(body.index);
  } else {
    impl_->remove_from_world(*b);
  }
}

// Forces add up until the next step uses and clears them, so a steady push needs a call before
// each step. 10 N on 2 kg over a step of 0.1 s adds 0.5 units per second. The wake is needed
// because a sleeping body would not respond.
void PhysicsWorld3D::add_force(BodyHandle3D body, glm::vec3 f) {
  assert(finite(f) && "force must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  b->rb->applyCentralForce(to_bt(f));
  Impl::wake(*b);
}

void PhysicsWorld3D::add_force_at(BodyHandle3D body, glm::vec3 f, glm::vec3 world_point) {
  assert(finite(f) && finite(world_point) && "force must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  // Bullet wants the lever arm from the mass centre, which is the body origin, in world axes:
  // point (1, 2, 0) on a body at (1, 0, 0) gives (0, 2, 0).
  b->rb->applyForce(to_bt(f), to_bt(world_point) - b->rb->getWorldTransform().getOrigin());
  Impl::wake(*b);
}

void PhysicsWorld3D::add_torque(BodyHandle3D body, glm::vec3 t) {
  assert(finite(t) && "torque must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  b->rb->applyTorque(to_bt(t));
  Impl::wake(*b);
}

// Changes the velocity at once, whatever the step length: 4 N s on 2 kg adds 2 units per second.
void PhysicsWorld3D::add_impulse(BodyHandle3D body, glm::vec3 j) {
  assert(finite(j) && "impulse must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  b->rb->applyCentralImpulse(to_bt(j));
  Impl::wake(*b);
}

void PhysicsWorld3D::add_impulse_at(BodyHandle3D body, glm::vec3 j, glm::vec3 world_point) {
  assert(finite(j) && finite(world_point) && "impulse must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  b->rb->applyImpulse(to_bt(j), to_bt(world_point) - b->rb->getWorldTransform().getOrigin());
  Impl::wake(*b);
}

void PhysicsWorld3D::add_angular_impulse(BodyHandle3D body, glm::vec3 j) {
  assert(finite(j) && "angular impulse must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type != BodyType3D::Dynamic) return;
  b->rb->applyTorqueImpulse(to_bt(j));
  Impl::wake(*b);
}

// Only a kinematic body moves through a target; the others jump there at once. The target waits
// for a step, so position still returns the old pose until then, and a second call before it
// replaces the first.
void PhysicsWorld3D::move_kinematic(BodyHandle3D body, glm::vec3 target, glm::quat target_rotation) {
  assert(finite(target) && unit(target_rotation) && "target must be finite with a unit rotation");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return;
  if (b->type != BodyType3D::Kinematic) {
    impl_->teleport(*b, to_bt(target, target_rotation));
    return;
  }
  b->target = to_bt(target, target_rotation);
  b->has_target = true;
}

// ---- Colliders ---------------------------------------------------------------------------------

ColliderHandle3D PhysicsWorld3D::add_collider(BodyHandle3D body, const ColliderDef3D& def) {
  assert(valid_def(def) && "collider shape must be positive and finite with a unit rotation");
  const ColliderHandle3D handle = impl_->insert_collider(body, def);
  // A null handle means nothing was added. Otherwise the whole body is rebuilt, so adding five
  // colliders rebuilds it five times.
  if (!handle.is_null()) impl_->rebuild(body.index);
  return handle;
}

void PhysicsWorld3D::remove_collider(ColliderHandle3D collider) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr) return;
  Impl::BodyRecord& b = *w.get(c->body);
  // Runs while the list still names the collider, since that list is how its trigger object is
  // found and taken out of the world.
  w.remove_from_world(b);
  std::erase(b.colliders, collider.index);
  w.rebuild(c->body.index);  // the removed collider's shape is no longer referenced after this
  w.colliders.erase(collider.index);
}

// A disabled collider loses its shape but keeps its definition and handle, so it can be turned on
// again.
void PhysicsWorld3D::set_collider_enabled(ColliderHandle3D collider, bool on) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->enabled == on) return;
  c->enabled = on;
  impl_->rebuild(c->body.index);
}

// Moves the collider between the shared solid shape and an object of its own, which also changes
// the body's mass distribution and filter bits.
void PhysicsWorld3D::set_collider_trigger(ColliderHandle3D collider, bool is_trigger) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->def.is_trigger == is_trigger) return;
  c->def.is_trigger = is_trigger;
  impl_->rebuild(c->body.index);
}

// The scale applies to the original definition and does not build up: setting 2 and then 3 gives
// 3.
void PhysicsWorld3D::set_collider_scale(ColliderHandle3D collider, float scale) {
  assert(scale > 0.0f && std::isfinite(scale) && "collider scale must be positive");
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->scale == scale) return;
  c->scale = scale;
  impl_->rebuild(c->body.index);
}

// ---- Queries -------------------------------------------------------------------------------------

namespace {

// Records every hit; the ray is never shortened so hits behind the first are found too.
class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  explicit RayCollector(const RayQuery3D& query) : query_(query) {}

  // Replaces Bullet's two-way filter: only the object's category is checked against the query
  // mask. Objects with a negative first index belong to no body record and are skipped.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((proxy->m_collisionFilterGroup & query_.mask) == 0) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() < 0) return false;
    // A second index below 0 is a solid body; 0 or more is a trigger.
    return query_.include_triggers || o->getUserIndex2() < 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    Raw raw;
    raw.object = r.m_collisionObject;
    // For a compound this field holds the child index, for a lone triangle mesh the triangle. A
    // single convex shape sends no shape info and gets -1.
    raw.child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    raw.fraction = r.m_hitFraction;
    // Bullet may report the normal in the object's own axes; only the rotation is applied, as a
    // direction has no position.
    raw.normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back(raw);
    // Bullet's hasHit reads this member. The fraction returned next is the callback's untouched
    // starting value, so the search goes on over the full length.
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }

  struct Raw {
    const btCollisionObject* object = nullptr;
    int child = -1;
    float fraction = 1.0f;
    btVector3 normal;
  };
  std::vector<Raw> hits;

 private:
  RayQuery3D query_;
};

}  // namespace

std::vector<RayHit3D> PhysicsWorld3D::raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                  const RayQuery3D& query) const {
  assert(finite(origin) && finite(direction) && std::isfinite(max_distance) && "ray must be finite");
  std::vector<RayHit3D> out;
  const float length = glm::length(direction);
  // Guards the division below and gives no hits for a ray without direction or length.
  if (length <= 1e-6f || max_distance <= 0.0f) return out;
  // With the direction normalised, distances are world units whatever its length: (0, 0, 5) with a
  // maximum of 10 ends 10 units away.
  const glm::vec3 unit_dir = direction / length;
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + unit_dir * max_distance);
  RayCollector collector(query);
  impl_->world->rayTest(from, to, collector);
  for (const RayCollector::Raw& raw : collector.hits) {
    const auto side = impl_->side_of(raw.object, raw.child);
    if (!side) continue;
    // The fraction runs from 0 to 1 along the ray: 0.25 of 20 units is 5.
    const float distance = raw.fraction * max_distance;
    // One ray can cross several triangles of a mesh, but each collider is reported once with its
    // nearest hit. If 6 is stored and 4 arrives, the entry is overwritten; a later 7 is skipped.
    const auto same = [&](const RayHit3D& h) { return h.collider == side->collider; };
    auto it = std::find_if(out.begin(), out.end(), same);
    if (it != out.end() && it->distance <= distance) continue;
    if (it == out.end()) it = out.insert(out.end(), RayHit3D{});
    *it = RayHit3D{side->body,
                   side->collider,
                   side->body_key,
                   side->collider_key,
                   side->is_trigger,
                   origin + unit_dir * distance,
                   glm::normalize(to_glm(raw.normal)),
                   distance};
  }
  // Bullet reports hits in no useful order. Callers get them nearest first, and raycast relies on
  // that when it takes the front one.
  std::sort(out.begin(), out.end(),
            [](const RayHit3D& x, const RayHit3D& y) { return x.distance < y.distance; });
  return out;
}

std::optional<RayHit3D> PhysicsWorld3D::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const RayQuery3D& query) const {
  // Collecting every hit costs little at the scale of a game scene and keeps one code path.
  std::vector<RayHit3D> hits = raycast_all(origin, direction, max_distance, query);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

}  // namespace qb::platform
