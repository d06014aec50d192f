/*
 * Drives a Box2D world through handles: a call resolves its handle to a body or collider record,
 * and a handle that no longer resolves ends the call or yields a neutral value. Box2D recomputes
 * mass from densities on many changes, so calls that alter type, rotation lock or fixtures end by
 * reapplying the mass kept in the body record. Collider records keep their definition, from which
 * fixtures can be rebuilt at any time. Kinematic targets wait in a shared queue until the next
 * step turns them into velocities.
 */
#include "platform/physics2d/PhysicsWorld2D.h"

#include "platform/physics/detail/WorldFrontImpl.h"
#include "platform/physics2d/detail/WorldImpl2D.h"

namespace qb::platform {

// Sizes are full extents, not Box2D's half extents: {20, 1} centred at y = -0.5 has its top at y =
// 0.
ColliderDef2D ColliderDef2D::box(glm::vec2 full_size) {
  ColliderDef2D d;
  d.shape = ColliderShape2D::Box;
  d.size = full_size;
  return d;
}

ColliderDef2D ColliderDef2D::circle(float r) {
  ColliderDef2D d;
  d.shape = ColliderShape2D::Circle;
  d.radius = r;
  return d;
}

// The size includes the round caps. A horizontal {3, 1} capsule has caps of radius 0.5 centred at
// x = -1 and x = 1, with a straight part 2 long between them.
ColliderDef2D ColliderDef2D::capsule(glm::vec2 full_size, CapsuleDirection2D dir) {
  ColliderDef2D d;
  d.shape = ColliderShape2D::Capsule;
  d.size = full_size;
  d.direction = dir;
  return d;
}

ColliderDef2D ColliderDef2D::polygon(std::vector<glm::vec2> convex_points) {
  ColliderDef2D d;
  d.shape = ColliderShape2D::Polygon;
  d.points = std::move(convex_points);
  return d;
}

// ---- World ---------------------------------------------------------------------------------

template class physics_detail::WorldFront<WorldImpl2D, BodyHandle2D, ColliderHandle2D, ContactEvent2D>;

PhysicsWorld2D::PhysicsWorld2D(const WorldDef2D& def) : WorldFront(std::make_unique<Impl>(def)) {}

// Queued bodies are driven by velocity rather than teleported, so the solver sees them move and
// friction can carry riders. With moves queued, dt must be above zero because both velocities
// divide by it: 0.02 units in 0.02 s gives 1 unit/s.
void WorldImpl2D::advance(float dt) {
  for (KinematicMove& m : moves) {
    b2Body* b = body_ptr(m.body);
    // The body may have been destroyed or changed type since the move was queued.
    if (b == nullptr || b->GetType() != b2_kinematicBody) continue;
    // Saved here rather than when queued, so a velocity set between move_kinematic and the step is
    // the one restored.
    m.saved_velocity = b->GetLinearVelocity();
    m.saved_angular_velocity = b->GetAngularVelocity();
    b->SetLinearVelocity((1.0f / dt) * (m.target - b->GetPosition()));
    // Going from 3.0 to -3.0 rad is a difference of -6.0, which wraps to about 0.28, so the body
    // does not spin almost a full turn backwards.
    b->SetAngularVelocity(wrap_angle(m.angle - b->GetAngle()) / dt);
  }

  // Box2D also ends contacts outside Step, when bodies or fixtures are destroyed; the flag is true
  // only while Step runs, and is down again before the flush.
  in_step = true;
  world.Step(dt, velocity_iterations, position_iterations);
  in_step = false;
  flush_lingering();

  for (const KinematicMove& m : moves) {
    b2Body* b = body_ptr(m.body);
    if (b == nullptr || b->GetType() != b2_kinematicBody) continue;
    b->SetLinearVelocity(m.saved_velocity);
    b->SetAngularVelocity(m.saved_angular_velocity);
  }
  // A target lasts for one step. Skipped entries go too, so a body made kinematic later does not
  // pick up an old target.
  moves.clear();
}

void PhysicsWorld2D::set_gravity(glm::vec2 g) {
  assert(finite(g) && "gravity must be finite");
  impl_->world.SetGravity(to_b2(g));
  // Box2D does not wake sleepers when gravity changes, so a sleeping body would ignore the new
  // value. Only dynamic bodies respond to gravity.
  for (b2Body* b = impl_->world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  }
}

glm::vec2 PhysicsWorld2D::gravity() const {
  return to_glm(impl_->world.GetGravity());
}

// ---- Bodies ----------------------------------------------------------------------------------

BodyHandle2D PhysicsWorld2D::create_body(const BodyDef2D& def) {
  assert(finite(def.position) && std::isfinite(def.angle) && finite(def.linear_velocity) &&
         std::isfinite(def.angular_velocity) && "body state must be finite");
  assert(def.mass >= 0.0f && def.linear_damping >= 0.0f && def.angular_damping >= 0.0f &&
         "mass and damping must not be negative");
  Impl& w = *impl_;
  // The slot is taken before the Box2D body exists because the body's user data must carry the
  // handle. The record stays empty until CreateBody returns.
  const auto [index, generation] = w.bodies.insert({});
  const BodyHandle2D handle{index, generation};

  b2BodyDef bd;
  bd.type = to_b2(def.type);
  bd.position = to_b2(def.position);
  bd.angle = def.angle;
  bd.linearVelocity = to_b2(def.linear_velocity);
  bd.angularVelocity = def.angular_velocity;
  bd.linearDamping = def.linear_damping;
  bd.angularDamping = def.angular_damping;
  bd.gravityScale = def.gravity_scale;
  bd.fixedRotation = def.fixed_rotation;
  bd.bullet = def.bullet;
  bd.allowSleep = def.allow_sleep;
  bd.enabled = def.enabled;
  // Holds slot and generation packed into an integer, not an address, so a b2Body leads back to
  // its handle.
  bd.userData.pointer = static_cast<std::uintptr_t>(pack_id(index, generation));

  Impl::BodyRecord& record = *w.get(handle);
  record.body = w.world.CreateBody(&bd);
  record.key = def.key;
  // Only recorded here; add_collider applies it through refresh_mass.
  record.mass = def.mass;
  return handle;
}

void PhysicsWorld2D::destroy_body(BodyHandle2D body) {
  Impl& w = *impl_;
  Impl::BodyRecord* record = w.get(body);
  if (record == nullptr) return;
  // The world reports the end of every touching contact while the records are still alive.
  w.world.DestroyBody(record->body);
  // Comes last, as the slot can be reused by the next create_body. Generations keep old handles
  // from reaching the new body.
  w.erase_body(body.index);
}

glm::vec2 PhysicsWorld2D::position(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? to_glm(b->GetPosition()) : glm::vec2{0.0f};
}

// Not reduced to one turn: after two full turns it reads about 12.57.
float PhysicsWorld2D::angle(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? b->GetAngle() : 0.0f;
}

void PhysicsWorld2D::set_transform(BodyHandle2D body, glm::vec2 p, float radians) {
  assert(finite(p) && std::isfinite(radians) && "transform must be finite");
  b2Body* b = impl_->body_ptr(body);
  if (b == nullptr) return;
  b->SetTransform(to_b2(p), radians);
  // SetTransform leaves the sleep state alone, so a sleeping body moved into the air would hang
  // there.
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

void PhysicsWorld2D::set_position(BodyHandle2D body, glm::vec2 p) {
  set_transform(body, p, angle(body));
}
void PhysicsWorld2D::set_angle(BodyHandle2D body, float radians) {
  set_transform(body, position(body), radians);
}

glm::vec2 PhysicsWorld2D::linear_velocity(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? to_glm(b->GetLinearVelocity()) : glm::vec2{0.0f};
}

float PhysicsWorld2D::angular_velocity(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? b->GetAngularVelocity() : 0.0f;
}

void PhysicsWorld2D::set_linear_velocity(BodyHandle2D body, glm::vec2 v) {
  assert(finite(v) && "velocity must be finite");
  if (b2Body* b = impl_->body_ptr(body)) {
    b->SetLinearVelocity(to_b2(v));
    // Box2D wakes the body itself only for a non-zero velocity; this covers zero as well.
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
  }
}

void PhysicsWorld2D::set_angular_velocity(BodyHandle2D body, float w) {
  assert(std::isfinite(w) && "angular velocity must be finite");
  if (b2Body* b = impl_->body_ptr(body)) {
    b->SetAngularVelocity(w);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
  }
}

BodyType2D PhysicsWorld2D::type(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? from_b2(b->GetType()) : BodyType2D::Static;
}

void PhysicsWorld2D::set_type(BodyHandle2D body, BodyType2D t) {
  Impl::BodyRecord* r = impl_->get(body);
  // Setting the same type again must not get as far as the calls below, which would rebuild
  // contacts for nothing.
  if (r == nullptr || r->body->GetType() == to_b2(t)) return;
  r->body->SetType(to_b2(t));
  // SetType resets the mass from the fixture densities, which would lose a mass given by set_mass.
  impl_->refresh_mass(*r);
  Impl::touch(r->body);
}

float PhysicsWorld2D::gravity_scale(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? b->GetGravityScale() : 0.0f;
}

void PhysicsWorld2D::set_gravity_scale(BodyHandle2D body, float scale) {
  assert(std::isfinite(scale) && "gravity scale must be finite");
  if (b2Body* b = impl_->body_ptr(body)) {
    b->SetGravityScale(scale);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
  }
}

float PhysicsWorld2D::mass(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? b->GetMass() : 0.0f;
}

void PhysicsWorld2D::set_mass(BodyHandle2D body, float kg) {
  assert(kg >= 0.0f && std::isfinite(kg) && "mass must not be negative");
  Impl::BodyRecord* r = impl_->get(body);
  if (r == nullptr) return;
  // Kept for static and kinematic bodies too: 2 kg set on a static body takes hold when set_type
  // makes it dynamic.
  r->mass = kg;
  impl_->refresh_mass(*r);
}

// Box2D divides velocity by 1 + dt * damping each step, so 5 per second at dt = 0.02 leaves about
// 91% after one step.
void PhysicsWorld2D::set_linear_damping(BodyHandle2D body, float per_second) {
  if (b2Body* b = impl_->body_ptr(body)) b->SetLinearDamping(per_second);
}

void PhysicsWorld2D::set_angular_damping(BodyHandle2D body, float per_second) {
  if (b2Body* b = impl_->body_ptr(body)) b->SetAngularDamping(per_second);
}

void PhysicsWorld2D::set_fixed_rotation(BodyHandle2D body, bool fixed) {
  Impl::BodyRecord* r = impl_->get(body);
  if (r == nullptr) return;
  // This also stops any spin and resets the mass from densities, hence the refresh after it.
  r->body->SetFixedRotation(fixed);
  impl_->refresh_mass(*r);
}

void PhysicsWorld2D::set_bullet(BodyHandle2D body, bool bullet) {
  if (b2Body* b = impl_->body_ptr(body)) b->SetBullet(bullet);
}

bool PhysicsWorld2D::enabled(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr && b->IsEnabled();
}

void PhysicsWorld2D::set_enabled(BodyHandle2D body, bool on) {
  b2Body* b = impl_->body_ptr(body);
  if (b == nullptr || b->IsEnabled() == on) return;
  // The fixtures stay on the body and only enter or leave the broad phase, so neither a rebuild
  // nor a mass refresh is needed.
  b->SetEnabled(on);
  if (on) Impl::touch(b);
}

void PhysicsWorld2D::apply_force(BodyHandle2D body, glm::vec2 f) {
  assert(finite(f) && "force must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyForceToCenter(to_b2(f), true);
}

// Off the mass centre the force also turns the body: {0, 10} applied 0.5 to its right adds a
// torque of 5.
void PhysicsWorld2D::apply_force_at(BodyHandle2D body, glm::vec2 f, glm::vec2 world_point) {
  assert(finite(f) && finite(world_point) && "force must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyForce(to_b2(f), to_b2(world_point), true);
}

void PhysicsWorld2D::apply_torque(BodyHandle2D body, float t) {
  assert(std::isfinite(t) && "torque must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyTorque(t, true);
}

// Changes velocity at once, not at the next step: 4 N s on 2 kg adds 2 units/s.
void PhysicsWorld2D::apply_impulse(BodyHandle2D body, glm::vec2 j) {
  assert(finite(j) && "impulse must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyLinearImpulseToCenter(to_b2(j), true);
}

void PhysicsWorld2D::apply_impulse_at(BodyHandle2D body, glm::vec2 j, glm::vec2 world_point) {
  assert(finite(j) && finite(world_point) && "impulse must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyLinearImpulse(to_b2(j), to_b2(world_point), true);
}

void PhysicsWorld2D::apply_angular_impulse(BodyHandle2D body, float j) {
  assert(std::isfinite(j) && "angular impulse must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyAngularImpulse(j, true);
}

void PhysicsWorld2D::move_kinematic(BodyHandle2D body, glm::vec2 target, float target_angle) {
  assert(finite(target) && std::isfinite(target_angle) && "target must be finite");
  b2Body* b = impl_->body_ptr(body);
  if (b == nullptr) return;
  if (b->GetType() != b2_kinematicBody) {
    set_transform(body, target, target_angle);
    return;
  }
  auto& moves = impl_->moves;
  // One entry per body, and the latest target wins. With two, advance would save the first entry's
  // driving velocity as the second's own and restore it last, leaving the body drifting.
  const auto it = std::find_if(moves.begin(), moves.end(), [&](const auto& m) { return m.body == body; });
  Impl::KinematicMove& m = it != moves.end() ? *it : moves.emplace_back();
  m.body = body;
  m.target = to_b2(target);
  m.angle = target_angle;
}

// ---- Colliders -------------------------------------------------------------------------------

ColliderHandle2D PhysicsWorld2D::add_collider(BodyHandle2D body, const ColliderDef2D& def) {
  assert(valid_def(def) &&
         "collider shape must be positive, finite and (polygons) convex with 3 to 8 points");
  Impl& w = *impl_;
  const ColliderHandle2D handle = w.insert_collider(body, def);
  // Null when the body handle is stale. Past this point both lookups succeed.
  if (handle.is_null()) return handle;
  Impl::BodyRecord& b = *w.get(body);
  w.create_fixtures(handle, *w.get(handle), b.body);
  w.refresh_mass(b);
  return handle;
}

void PhysicsWorld2D::remove_collider(ColliderHandle2D collider) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr) return;
  // Unchecked because destroying a body also removes its colliders, so a live collider has a live
  // body.
  Impl::BodyRecord& b = *w.get(c->body);
  Impl::destroy_fixtures(*c, b.body);
  // The list holds bare slot indices; one left behind could later name another body's collider.
  std::erase(b.colliders, collider.index);
  w.refresh_mass(b);
  // Must be last, since c points into this slot.
  w.colliders.erase(collider.index);
}

void PhysicsWorld2D::set_collider_enabled(ColliderHandle2D collider, bool on) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr || c->enabled == on) return;
  c->enabled = on;
  Impl::BodyRecord& b = *w.get(c->body);
  if (on) {
    // Builds from the stored record, so trigger, scale and filter changes made while disabled take
    // effect now.
    w.create_fixtures(collider, *c, b.body);
  } else {
    Impl::destroy_fixtures(*c, b.body);
  }
  w.refresh_mass(b);
  Impl::touch(b.body);
}

void PhysicsWorld2D::set_collider_trigger(ColliderHandle2D collider, bool is_trigger) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr || c->def.is_trigger == is_trigger) return;
  c->def.is_trigger = is_trigger;
  if (!c->enabled) return;
  // Re-created rather than flipped in place so the pair reports the old kind's exit and the new
  // kind's enter.
  Impl::BodyRecord& b = *w.get(c->body);
  // Destroy first: both calls work on the same fixture array in the record.
  Impl::destroy_fixtures(*c, b.body);
  w.create_fixtures(collider, *c, b.body);
  w.refresh_mass(b);
  Impl::touch(b.body);
}

void PhysicsWorld2D::set_collider_scale(ColliderHandle2D collider, float scale) {
  assert(scale > 0.0f && std::isfinite(scale) && "collider scale must be positive");
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr || c->scale == scale) return;
  // Relative to the definition, not to the current scale: setting 1.2 makes a radius of 0.5 into
  // 0.6, whatever scale came before.
  c->scale = scale;
  if (!c->enabled) return;
  Impl::BodyRecord& b = *w.get(c->body);
  Impl::reshape_fixtures(*c);
  // Area grows with the square of the scale, so at 1.2 a mass taken from density becomes 1.44
  // times the unscaled one.
  w.refresh_mass(b);
  Impl::touch(b.body);
}

void PhysicsWorld2D::set_collider_filter(ColliderHandle2D collider, std::uint16_t category,
                                         std::uint16_t mask) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr) return;
  // Stored as well as applied, so fixtures created later from this definition keep the new filter.
  c->def.category = category;
  c->def.mask = mask;
  b2Filter filter;
  filter.categoryBits = category;
  filter.maskBits = mask;
  // A capsule has three fixtures; missing one would leave part of the shape on the old filter.
  // Box2D re-checks existing contacts at the next step.
  for (std::size_t i = 0; i < c->fixture_count; ++i) c->fixtures[i]->SetFilterData(filter);
}

}  // namespace qb::platform
