/*
 * Keeps Rigidbody and Collider components and a PhysicsWorld3D in agreement. The sync functions
 * compare each field with the value last given to the world and pass on what changed, then hand
 * over the forces that were waiting. before_step adds angular accelerations and kinematic targets,
 * and write_back copies moved bodies to their transforms, noting the result so that it is not
 * mistaken for a move by game code. Queries sync first and therefore see changes made since the
 * last step.
 */
#include "platform/physics3d/Physics3D.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsBindingImpl.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/detail/BodyFrame.h"
#include "platform/physics/detail/Reshape.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/PhysicsWorld3D.h"
#include "platform/physics3d/Rigidbody.h"

namespace qb::platform {
namespace {

using namespace physics_detail;  // the helpers both dimensions share
constexpr Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Called only inside an assert, so a build with NDEBUG has no use for it.
[[maybe_unused]] bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The world's damping keeps (1 - d)^dt of the velocity each step; drag keeps 1 / (1 + drag * dt).
float damping_of(float drag) {
  // Also catches NaN, which fails the comparison.
  if (!(drag > 0.0f)) return 0.0f;
  constexpr float dt = Time::kFixedDeltaTime;
  // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. If dt were 0.02, a drag of 1 would give d = 1 -
  // 1.02^-50, about 0.63, and 0.37^0.02 is again about 1 / 1.02.
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

glm::bvec3 frozen_positions(RigidbodyConstraints c) {
  return {has(c, RigidbodyConstraints::FreezePositionX), has(c, RigidbodyConstraints::FreezePositionY),
          has(c, RigidbodyConstraints::FreezePositionZ)};
}
glm::bvec3 frozen_rotations(RigidbodyConstraints c) {
  return {has(c, RigidbodyConstraints::FreezeRotationX), has(c, RigidbodyConstraints::FreezeRotationY),
          has(c, RigidbodyConstraints::FreezeRotationZ)};
}

}  // namespace

// Tells whether a scaled shape is large enough for the world. Each size of a primitive must reach
// kMinExtent, whereas a mesh needs it along one axis only.
bool Physics3D::buildable(const ColliderDef3D& d) {
  switch (d.shape) {
    case ColliderShape3D::Box:
      return d.size.x >= kMinExtent && d.size.y >= kMinExtent && d.size.z >= kMinExtent;
    case ColliderShape3D::Sphere:
      return d.radius >= kMinExtent;
    case ColliderShape3D::Capsule:
    case ColliderShape3D::Cylinder:
      return d.radius >= kMinExtent && d.height >= kMinExtent;
    case ColliderShape3D::Mesh: {
      if (d.vertices.size() < 4 || d.indices.empty()) return false;  // not given yet
      assert(d.indices.size() % 3 == 0 &&
             std::all_of(d.indices.begin(), d.indices.end(),
                         [&](std::uint32_t i) { return i < d.vertices.size(); }) &&
             "mesh indices come in threes and name existing vertices");
      glm::vec3 lo = d.vertices.front();
      glm::vec3 hi = lo;
      for (const glm::vec3 v : d.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      const glm::vec3 extent = hi - lo;
      // Only the largest side of the bounding box counts, so a flat mesh passes: extents of 10, 0
      // and 10 give 10.
      return std::max({extent.x, extent.y, extent.z}) >= kMinExtent;
    }
  }
  return false;
}

// Compares exactly, shape and placement only. is_trigger and key are left out, so a change in
// those does not show here.
bool Physics3D::same_geometry(const ColliderDef3D& a, const ColliderDef3D& b) {
  return a.shape == b.shape && a.size == b.size && a.radius == b.radius && a.height == b.height &&
         a.axis == b.axis && a.vertices == b.vertices && a.indices == b.indices && a.offset == b.offset &&
         a.rotation == b.rotation;
}

// The factor s with want == base scaled by s (sizes and offset), if there is one.
std::optional<float> Physics3D::uniform_ratio(const ColliderDef3D& base, const ColliderDef3D& want) {
  // These cannot be reached by scaling, so they must match exactly.
  if (base.shape != want.shape || base.axis != want.axis || base.rotation != want.rotation ||
      base.vertices.size() != want.vertices.size() || base.indices != want.indices) {
    return std::nullopt;
  }
  float s = 0.0f;
  // Takes a candidate factor from one measure; the second switch checks the rest against it. Boxes
  // (1, 2, 3) and (2, 4, 6) give 2, while (2, 4, 5) gives 2 here and fails below.
  switch (base.shape) {
    case ColliderShape3D::Box:
      s = want.size.x / base.size.x;
      break;
    case ColliderShape3D::Sphere:
    case ColliderShape3D::Capsule:
    case ColliderShape3D::Cylinder:
      s = want.radius / base.radius;
      break;
    case ColliderShape3D::Mesh:
      s = ratio_at_largest(base.vertices, want.vertices);
      break;
  }
  // Refuses the NaN or infinity left by a zero base size. The offset has to grow by the same
  // factor, or the shape would also have moved within its body.
  if (!(s > 0.0f) || !std::isfinite(s) || !near(want.offset, base.offset * s)) return std::nullopt;
  switch (base.shape) {
    case ColliderShape3D::Box:
      if (!near(want.size, base.size * s)) return std::nullopt;
      break;
    case ColliderShape3D::Sphere:
      // The radius is a sphere's only size and already defined s.
      break;
    case ColliderShape3D::Capsule:
    case ColliderShape3D::Cylinder:
      if (!near(want.height, base.height * s)) return std::nullopt;
      break;
    case ColliderShape3D::Mesh:
      if (!all_scaled(base.vertices, want.vertices, s)) return std::nullopt;
      break;
  }
  return s;
}

Physics3D::Physics3D(Device& device, const WorldDef3D& def) : PhysicsBinding(device, def) {}

// ---- registration ----------------------------------------------------------------------------

// What was waiting for the next step goes with the body's registration.
void Physics3D::forget_pending(Rigidbody& rb) {
  rb.pending_ = {};
  rb.pending_angular_acceleration_ = Vec3{0.0f};
}

// ---- building --------------------------------------------------------------------------------

void Physics3D::sync() {
  // A false result ends the sync before world_ is dereferenced.
  if (!sync_components()) return;
  PhysicsWorld3D& w = *world_;
  for (Rigidbody* rb : bodies_) {
    sync_material(*rb);
    // Impulses wait for the colliders: the inertia of the body's shape is known by now.
    if (rb->pending_.force != Vec3{0.0f}) w.add_force(rb->body_, rb->pending_.force);
    if (rb->pending_.impulse != Vec3{0.0f}) w.add_impulse(rb->body_, rb->pending_.impulse);
    if (rb->pending_.torque != Vec3{0.0f}) w.add_torque(rb->body_, rb->pending_.torque);
    if (rb->pending_.angular_impulse != Vec3{0.0f})
      w.add_angular_impulse(rb->body_, rb->pending_.angular_impulse);
    // Cleared as soon as they are handed over: queries sync as well, and a force left here would
    // be applied again by the next sync.
    rb->pending_.force = rb->pending_.impulse = rb->pending_.torque = rb->pending_.angular_impulse =
        Vec3{0.0f};
  }
}

// Creates the world's body from the component's fields and the transform's pose, then records both
// as the baseline that sync_body and write_back compare with.
void Physics3D::build_body(Rigidbody& rb) {
  const Transform& t = rb.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  BodyDef3D d;
  d.type = rb.is_kinematic ? BodyType3D::Kinematic : BodyType3D::Dynamic;
  d.position = p;
  d.rotation = glm::normalize(q);
  // Raises a zero or negative mass to a small positive one.
  d.mass = std::max(rb.mass, 1.0e-4f);
  // Velocities set before the body existed become its starting motion.
  d.linear_velocity = rb.pending_.velocity.value_or(Vec3{0.0f});
  d.angular_velocity = rb.pending_.angular_velocity.value_or(Vec3{0.0f});
  d.linear_damping = damping_of(rb.drag);
  d.angular_damping = damping_of(rb.angular_drag);
  d.use_gravity = rb.use_gravity;
  d.freeze_position = frozen_positions(rb.constraints);
  d.freeze_rotation = frozen_rotations(rb.constraints);
  d.continuous = rb.collision_detection == CollisionDetection::Continuous;
  rb.body_ = world_->create_body(d);
  // The fields are stored as the component has them, before any clamping. The -1 lies outside the
  // valid range of friction, so sync_material finds a difference and passes on the material of the
  // first solid collider.
  rb.built_ = {rb.mass,
               rb.drag,
               rb.angular_drag,
               rb.use_gravity,
               rb.is_kinematic,
               rb.constraints,
               rb.collision_detection,
               -1.0f,
               0.0f};
  // Used up by the definition above; left set, they would still be waiting after the body got its
  // motion.
  rb.pending_.velocity.reset();
  rb.pending_.angular_velocity.reset();
  // The transform's rotation is noted as read and the body's as normalised, since each is later
  // compared with a value from its own source.
  rb.synced_position_ = p;
  rb.synced_rotation_ = q;
  rb.body_position_ = p;
  rb.body_rotation_ = d.rotation;
}

// Brings one body up to date: builds it if needed, otherwise sends only the changed fields, and
// moves it last if its transform moved.
void Physics3D::sync_body(Rigidbody& rb) {
  if (!rb.is_built()) {
    build_body(rb);
    return;
  }
  PhysicsWorld3D& w = *world_;
  Rigidbody::Built& b = rb.built_;
  if (b.collision_detection != rb.collision_detection) {
    // The world cannot switch it in place: build the body again, keeping its motion.
    rb.pending_.velocity = w.linear_velocity(rb.body_);
    // The velocities travel through pending_, where build_body picks them up; they must be read
    // before the body is dropped. The pose comes from the transform.
    rb.pending_.angular_velocity = w.angular_velocity(rb.body_);
    drop_body(rb);
    build_body(rb);
    return;
  }
  if (b.is_kinematic != rb.is_kinematic) {
    // The assignment records the new value and also selects the type.
    w.set_type(rb.body_, (b.is_kinematic = rb.is_kinematic) ? BodyType3D::Kinematic : BodyType3D::Dynamic);
  }
  // Records the raw mass and sends the raised one. If the raised one were recorded, a mass of 0
  // would look changed at every sync.
  if (b.mass != rb.mass) w.set_mass(rb.body_, std::max(b.mass = rb.mass, 1.0e-4f));
  if (b.drag != rb.drag || b.angular_drag != rb.angular_drag) {
    b.drag = rb.drag;
    b.angular_drag = rb.angular_drag;
    w.set_damping(rb.body_, damping_of(b.drag), damping_of(b.angular_drag));
  }
  if (b.use_gravity != rb.use_gravity) w.set_use_gravity(rb.body_, b.use_gravity = rb.use_gravity);
  if (b.constraints != rb.constraints) {
    b.constraints = rb.constraints;
    w.set_freeze(rb.body_, frozen_positions(b.constraints), frozen_rotations(b.constraints));
  }

  // Game code moved the object since the last sync: a dynamic body jumps there, a kinematic one
  // glides there during the step.
  if (physics_detail::moved_since_noted(rb.transform(), rb.synced_position_, rb.synced_rotation_)) {
    // The check above has already put the transform's new pose into the synced fields.
    const Vec3 p = rb.synced_position_;
    if (rb.is_kinematic) {
      // The body's noted pose stays as it was, so write_back sees the glide as movement once the
      // step has made it.
      w.move_kinematic(rb.body_, p, glm::normalize(rb.synced_rotation_));
    } else {
      // Noted as the body's own pose too, so write_back has nothing to copy unless the step moves
      // the body further.
      rb.body_position_ = p;
      rb.body_rotation_ = glm::normalize(rb.synced_rotation_);
      w.set_transform(rb.body_, p, rb.body_rotation_);
    }
  }
}

// Gives the body the material of its first attached collider that is not a trigger. A body with
// triggers only keeps the material it has.
void Physics3D::sync_material(Rigidbody& rb) {
  auto solid = std::find_if(rb.attached_.begin(), rb.attached_.end(),
                            [](const Collider* c) { return !c->is_trigger; });
  if (solid == rb.attached_.end()) return;
  const PhysicsMaterial& m = (*solid)->material;
  if (m.friction == rb.built_.friction && m.bounciness == rb.built_.bounciness) return;
  // Kept unclamped to match the comparison above: a bounciness of 1.5 is remembered as 1.5 and
  // sent as 1.
  rb.built_.friction = m.friction;
  rb.built_.bounciness = m.bounciness;
  world_->set_material(rb.body_, std::max(0.0f, m.friction), std::clamp(m.bounciness, 0.0f, 1.0f));
}

// The static body of a collider without a Rigidbody, at its object's pose, with its material.
BodyHandle3D Physics3D::create_own_body(Collider& c) {
  const Transform& t = c.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  BodyDef3D d;
  d.type = BodyType3D::Static;
  d.position = p;
  d.rotation = glm::normalize(q);
  d.friction = std::max(0.0f, c.material.friction);
  d.restitution = std::clamp(c.material.bounciness, 0.0f, 1.0f);
  d.key = c.id_;
  // Material and pose are noted as read, so sync_collider sends only later changes.
  c.built_material_ = c.material;
  c.synced_position_ = p;
  c.synced_rotation_ = q;
  return world_->create_body(d);
}

// Works out the definition the collider should have now and passes it to build_collider unless it
// is known to be unchanged. Material and pose follow only for a collider with its own static body;
// a Rigidbody takes care of its own.
void Physics3D::sync_collider(Collider& c) {
  PhysicsWorld3D& w = *world_;
  Rigidbody* rb = rigidbody_for(c);
  const Transform& t = c.transform();

  // A mirrored object has a negative scale, but shape() is promised one that is not.
  const Vec3 scale = glm::abs(t.lossy_scale());
  const physics_detail::Placement at =
      physics_detail::place_in_body(t, rb ? &rb->transform() : nullptr, c.center);
  // As built and as placed: the world keeps the collider as it is (a mesh is not copied again).
  const bool unchanged = c.is_built() && c.rigidbody_ == rb && c.wanted_.offset == at.centre &&
                         c.wanted_.rotation == at.rotation && c.wanted_.is_trigger == c.is_trigger &&
                         c.gives_shape(scale, c.wanted_);
  // Colliders that keep the base gives_shape come through here at every sync, so build_collider
  // may receive a definition equal to the last one.
  if (!unchanged) {
    ColliderDef3D want = c.shape(scale);
    want.offset = at.centre;
    want.rotation = at.rotation;
    want.is_trigger = c.is_trigger;
    want.key = c.id_;
    assert(finite(want.size) && std::isfinite(want.radius) && std::isfinite(want.height) &&
           finite(want.offset) && "collider sizes and centres must be finite");
    build_collider(c, rb, std::move(want));
  }

  if (!c.own_body_.is_null()) {
    if (!(c.material == c.built_material_)) {
      c.built_material_ = c.material;
      w.set_material(c.own_body_, std::max(0.0f, c.material.friction),
                     std::clamp(c.material.bounciness, 0.0f, 1.0f));
    }
    // Moves the static body when its object moved. For a body just created the pose is already
    // noted, so nothing is sent.
    if (physics_detail::moved_since_noted(t, c.synced_position_, c.synced_rotation_)) {
      w.set_transform(c.own_body_, c.synced_position_, glm::normalize(c.synced_rotation_));
    }
  }
}

// ---- stepping --------------------------------------------------------------------------------

void Physics3D::write_back(Rigidbody& rb) {
  if (!rb.is_built()) return;
  const PhysicsWorld3D& w = *world_;
  const Vec3 p = w.position(rb.body_);
  const Quat q = w.rotation(rb.body_);
  if (p == rb.body_position_ && q == rb.body_rotation_) return;  // resting or asleep
  Transform& t = rb.transform();
  // Position and rotation are written separately, so the half that did not change is left alone in
  // the transform.
  if (p != rb.body_position_) t.set_position(p);
  if (q != rb.body_rotation_) t.set_rotation(q);
  rb.body_position_ = p;
  rb.body_rotation_ = q;
  // Read back from the transform instead of copied from p and q: a parent's transform can round
  // the values, and the next sync would take the difference for a move by game code.
  rb.synced_position_ = t.position();
  rb.synced_rotation_ = t.rotation();
}

// Accelerations for this step, and kinematic targets given by move_position and move_rotation.
void Physics3D::before_step(PhysicsWorld3D& w, float dt) {
  // The handles are used without an is_built check, so sync must have built the bodies before this
  // runs.
  for (Rigidbody* rb : bodies_) {
    if (rb->pending_angular_acceleration_ != Vec3{0.0f}) {
      // Other types ignore the acceleration, but it is cleared below all the same, so it cannot
      // act later if the body turns dynamic.
      if (w.type(rb->body_) == BodyType3D::Dynamic) {
        // An acceleration of 10 over a dt of 0.02 adds 0.2 to the angular velocity.
        w.set_angular_velocity(rb->body_,
                               w.angular_velocity(rb->body_) + rb->pending_angular_acceleration_ * dt);
      }
      rb->pending_angular_acceleration_ = Vec3{0.0f};
    }
    if (!rb->pending_.move_target && !rb->pending_.move_turn) continue;
    // The half that was not asked for keeps its current value, so move_position alone does not
    // turn the body.
    w.move_kinematic(rb->body_, rb->pending_.move_target.value_or(w.position(rb->body_)),
                     rb->pending_.move_turn.value_or(w.rotation(rb->body_)));
    rb->pending_.move_target.reset();
    rb->pending_.move_turn.reset();
  }
}

// ---- queries ---------------------------------------------------------------------------------

std::vector<RaycastHit> Physics3D::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                               bool include_triggers) {
  sync();
  std::vector<RaycastHit> out;
  // No world, a distance that is not positive (or is NaN) or a direction of almost no length gives
  // no hits.
  if (!world_ || !(max_distance > 0.0f) || glm::length(direction) <= 1e-6f) return out;
  RayQuery3D query;
  query.include_triggers = include_triggers;
  for (const RayHit3D& h : world_->raycast_all(origin, direction, max_distance, query)) {
    // Hits whose collider can no longer be found by its id are left out.
    if (Collider* c = collider_by_id(h.collider_key)) out.push_back({c, h.point, h.normal, h.distance});
  }
  return out;
}

std::optional<RaycastHit> Physics3D::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                             bool include_triggers) {
  sync();
  if (!world_ || !(max_distance > 0.0f) || glm::length(direction) <= 1e-6f) return std::nullopt;
  RayQuery3D query;
  query.include_triggers = include_triggers;
  const auto h = world_->raycast(origin, direction, max_distance, query);
  if (!h) return std::nullopt;
  Collider* c = collider_by_id(h->collider_key);
  // The nearest hit decides: if its collider is not found, the ray is not continued to the next
  // one.
  if (c == nullptr) return std::nullopt;
  return RaycastHit{c, h->point, h->normal, h->distance};
}

// Finds the object under a screen point by casting the main camera's ray; null if there is no such
// ray or it hits nothing.
GameObject* Physics3D::object_at_screen_point(Vec2 screen) {
  const std::optional<physics_detail::ScreenRay> ray = physics_detail::main_camera_ray(*device_, screen);
  if (!ray) return nullptr;
  // The ray covers the depth between the clip planes, 99.9 for planes at 0.1 and 100. The minimum
  // keeps the distance positive, since raycast refuses 0.
  const float reach = std::max(ray->camera->far_clip - ray->camera->near_clip, 1e-3f);
  auto hit = raycast(ray->origin, ray->direction, reach, false);
  // Triggers are tried only when no solid collider lies on the ray, so a trigger in front of a
  // solid object does not hide it.
  if (!hit) hit = raycast(ray->origin, ray->direction, reach, true);
  return hit ? &hit->collider->game_object() : nullptr;
}

// ---- contacts --------------------------------------------------------------------------------

void Physics3DTraits::place(Collision& c, const ContactEvent3D& view) {
  c.point = view.point;
  c.normal = -view.normal;  // the event's normal points from this side towards the other
  // Flipped together with the normal, which leaves their dot product, and so the approach speed,
  // as it was.
  c.relative_velocity = -view.relative_velocity;
  c.is_2d = false;
}

// Compiles the binding's members for 3D here, after the specific parts defined above.
template class PhysicsBinding<Physics3DTraits>;

}  // namespace qb::platform
