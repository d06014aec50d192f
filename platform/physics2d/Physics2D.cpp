/*
 * Carries component state into the 2D world and solver results back to the transforms. Syncing
 * compares each body's fields with the values last sent and passes on just the differences, then
 * applies the forces and impulses that were waiting. Two remembered poses keep the directions
 * apart: the synced pose reveals moves by game code, the body pose reveals moves by the solver,
 * and both must be refreshed whenever either side is written. Queries sync first, then map the
 * world's collider keys back to components.
 */
#include "platform/physics2d/Physics2D.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsBindingImpl.h"
#include "platform/engine/Scene.h"
#include "platform/physics/detail/BodyFrame.h"
#include "platform/physics/detail/Reshape.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::platform {
namespace {

using namespace physics_detail;  // the helpers both dimensions share

// Called just from an assert, which disappears under NDEBUG; maybe_unused avoids a warning in such
// builds.
[[maybe_unused]] bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// The rotation about +Z of a world rotation, radians.
float z_angle(Quat q) {
  // Without tilt the quaternion is (0, 0, sin(a/2), cos(a/2)), so twice the atan2 is the angle: z
  // = w = 0.7071 gives 2 * pi/4, a quarter turn.
  if (q.x == 0.0f && q.y == 0.0f) return 2.0f * std::atan2(q.z, q.w);
  return euler_deg_from_quat(q).z * kDeg2Rad;
}

// `q` with its rotation about +Z replaced, keeping any tilt about X and Y.
Quat with_z_angle(Quat q, float radians) {
  // With no tilt to keep, the rotation is rebuilt from the angle alone and skips the trip through
  // Euler angles.
  if (q.x == 0.0f && q.y == 0.0f) return quat_from_z_deg(radians * kRad2Deg);
  Vec3 e = euler_deg_from_quat(q);
  e.z = radians * kRad2Deg;
  return quat_from_euler_deg(e);
}

BodyType2D to_world(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic:
      return BodyType2D::Dynamic;
    case RigidbodyType2D::Kinematic:
      return BodyType2D::Kinematic;
    case RigidbodyType2D::Static:
      return BodyType2D::Static;
  }
  // Reached just for a value outside the enumerators; such a body becomes static.
  return BodyType2D::Static;
}

// Shoelace sum, positive for counter-clockwise points. The triangle (0,0), (1,0), (0,1) gives 1,
// twice its area of 0.5. The modulo joins the last point to the first, and an empty list gives 0.
float twice_signed_area(const std::vector<glm::vec2>& points) {
  float a = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const glm::vec2 p = points[i];
    const glm::vec2 q = points[(i + 1) % points.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

}  // namespace

// Whether the world can hold the shape; a shape that is too small or not yet given is not an
// error, it just stays out of the world.
bool Physics2D::buildable(const ColliderDef2D& d) {
  switch (d.shape) {
    case ColliderShape2D::Box:
    case ColliderShape2D::Capsule:
      // Both sides must pass, and a NaN size fails these comparisons too.
      return d.size.x >= kMinExtent && d.size.y >= kMinExtent;
    case ColliderShape2D::Circle:
      return d.radius >= kMinExtent;
    case ColliderShape2D::Polygon: {
      if (d.points.size() < 3) return false;
      // Points closer than this are welded by the solver, which could leave too few.
      constexpr float kMinEdge = 0.005f;
      // The closing edge from the last point to the first is tested as well.
      for (std::size_t i = 0; i < d.points.size(); ++i) {
        if (glm::length(d.points[i] - d.points[(i + 1) % d.points.size()]) < kMinEdge) return false;
      }
      // Long enough edges can still enclose almost nothing, as with points on one line. The limit
      // is on twice the area: a 0.006 square passes the edge test but reaches only 0.000072 here
      // and is refused.
      return std::abs(twice_signed_area(d.points)) > 1.0e-4f;
    }
  }
  return false;
}

namespace {

float area_of(const ColliderDef2D& d) {
  switch (d.shape) {
    case ColliderShape2D::Box:
      return d.size.x * d.size.y;
    case ColliderShape2D::Circle:
      return kPi * d.radius * d.radius;
    case ColliderShape2D::Capsule: {
      const bool vertical = d.direction == CapsuleDirection2D::Vertical;
      const float length = vertical ? d.size.y : d.size.x;
      const float thickness = vertical ? d.size.x : d.size.y;
      const float r = 0.5f * thickness;
      // A rectangle between the caps plus one full circle from the two halves. Size (0.5, 1)
      // upright gives 0.5 * 0.5 + pi * 0.0625, about 0.446. When the length is below the
      // thickness, the rectangle counts as 0 and the circle remains.
      return thickness * std::max(0.0f, length - thickness) + kPi * r * r;
    }
    case ColliderShape2D::Polygon:
      return 0.5f * std::abs(twice_signed_area(d.points));
  }
  return 0.0f;
}

}  // namespace

// Exact comparison, so the smallest change of size, offset or angle counts. Trigger flag, key and
// surface values are left out of it.
bool Physics2D::same_geometry(const ColliderDef2D& a, const ColliderDef2D& b) {
  return a.shape == b.shape && a.size == b.size && a.radius == b.radius && a.direction == b.direction &&
         a.points == b.points && a.offset == b.offset && a.angle == b.angle;
}

bool Physics2D::same_surface(const ColliderDef2D& a, const ColliderDef2D& b) {
  return a.density == b.density && a.friction == b.friction && a.restitution == b.restitution;
}

// The factor s with want == base scaled by s (sizes and offset), if there is one: such a change
// reshapes the collider in place, so its contacts go on without exit and enter.
std::optional<float> Physics2D::uniform_ratio(const ColliderDef2D& base, const ColliderDef2D& want) {
  // No uniform factor can alter these. The point counts must also match before the helpers below
  // index both lists by the length of the first.
  if (base.shape != want.shape || base.direction != want.direction || base.angle != want.angle ||
      base.points.size() != want.points.size()) {
    return std::nullopt;
  }
  float s = 0.0f;
  switch (base.shape) {
    case ColliderShape2D::Circle:
      s = want.radius / base.radius;
      break;
    case ColliderShape2D::Box:
    case ColliderShape2D::Capsule:
      // Width alone proposes the factor and the size check below confirms it: (1, 2) to (2, 4)
      // gives 2, while (1, 2) to (2, 2) also proposes 2 but fails because the height would have to
      // be 4.
      s = want.size.x / base.size.x;
      break;
    case ColliderShape2D::Polygon:
      s = ratio_at_largest(base.points, want.points);
      break;
  }
  // The negated test rejects NaN as well as zero and negative factors, and isfinite rejects the
  // infinity from dividing by a zero base size. An offset that did not grow by the same factor
  // also rules out rescaling.
  if (!(s > 0.0f) || !std::isfinite(s) || !near(want.offset, base.offset * s)) return std::nullopt;
  if (base.shape == ColliderShape2D::Circle && !near(want.radius, base.radius * s)) return std::nullopt;
  if ((base.shape == ColliderShape2D::Box || base.shape == ColliderShape2D::Capsule) &&
      !near(want.size, base.size * s)) {
    return std::nullopt;
  }
  if (!all_scaled(base.points, want.points, s)) return std::nullopt;
  return s;
}

Physics2D::Physics2D(Device& device, const WorldDef2D& def) : PhysicsBinding(device, def) {}

// ---- registration ----------------------------------------------------------------------------

// What was waiting for the next step goes with the body's registration.
void Physics2D::forget_pending(Rigidbody2D& rb) {
  rb.pending_ = {};
}

// ---- building --------------------------------------------------------------------------------

void Physics2D::sync() {
  // Leaving here keeps the pending forces for a later sync.
  if (!sync_components()) return;
  // Impulses wait for the colliders so that a mass from densities is already known.
  PhysicsWorld2D& w = *world_;
  for (Rigidbody2D* rb : bodies_) {
    if (rb->pending_.force != Vec2{0.0f}) w.apply_force(rb->body_, rb->pending_.force);
    if (rb->pending_.impulse != Vec2{0.0f}) w.apply_impulse(rb->body_, rb->pending_.impulse);
    if (rb->pending_.torque != 0.0f) w.apply_torque(rb->body_, rb->pending_.torque);
    if (rb->pending_.angular_impulse != 0.0f)
      w.apply_angular_impulse(rb->body_, rb->pending_.angular_impulse);
    // Cleared once handed over, because queries call sync too and would otherwise apply the same
    // push again before the next step.
    rb->pending_.force = rb->pending_.impulse = Vec2{0.0f};
    rb->pending_.torque = rb->pending_.angular_impulse = 0.0f;
  }
}

void Physics2D::build_body(Rigidbody2D& rb) {
  const Transform& t = rb.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  BodyDef2D d;
  d.type = to_world(rb.body_type);
  d.position = {p.x, p.y};
  d.angle = z_angle(q);
  // A static body gets no starting velocity; a pending one is still dropped below.
  if (d.type != BodyType2D::Static) {
    d.linear_velocity = rb.pending_.velocity.value_or(Vec2{0.0f});
    d.angular_velocity = rb.pending_.angular_velocity.value_or(0.0f);
  }
  d.gravity_scale = rb.gravity_scale;
  d.linear_damping = std::max(0.0f, rb.linear_drag);
  d.angular_damping = std::max(0.0f, rb.angular_drag);
  d.mass = std::max(0.0f, rb.mass);
  d.fixed_rotation = rb.freeze_rotation;
  d.bullet = rb.continuous;
  d.enabled = rb.simulated;
  rb.body_ = world_->create_body(d);
  // Keeps the raw field values, not the clamped ones, since sync_body compares them with the
  // fields.
  rb.built_ = {rb.body_type,    rb.gravity_scale,   rb.mass,      rb.linear_drag,
               rb.angular_drag, rb.freeze_rotation, rb.simulated, rb.continuous};
  rb.pending_.velocity.reset();
  rb.pending_.angular_velocity.reset();
  // The full 3D pose serves to notice moves by game code; the flat position and angle serve
  // write_back to notice moves by the solver.
  rb.synced_position_ = p;
  rb.synced_rotation_ = q;
  rb.body_position_ = d.position;
  rb.body_angle_ = d.angle;
}

void Physics2D::sync_body(Rigidbody2D& rb) {
  if (!rb.is_built()) {
    build_body(rb);
    return;
  }
  PhysicsWorld2D& w = *world_;
  Rigidbody2D::Built& b = rb.built_;
  if (b.body_type != rb.body_type) w.set_type(rb.body_, to_world(b.body_type = rb.body_type));
  if (b.gravity_scale != rb.gravity_scale) w.set_gravity_scale(rb.body_, b.gravity_scale = rb.gravity_scale);
  // The assignment inside the call records the raw value while the world gets the clamped one. A
  // mass of -1 is noted as -1 and sent as 0, so the next sync sees no change and does not send it
  // again.
  if (b.mass != rb.mass) w.set_mass(rb.body_, std::max(0.0f, b.mass = rb.mass));
  if (b.linear_drag != rb.linear_drag)
    w.set_linear_damping(rb.body_, std::max(0.0f, b.linear_drag = rb.linear_drag));
  if (b.angular_drag != rb.angular_drag) {
    w.set_angular_damping(rb.body_, std::max(0.0f, b.angular_drag = rb.angular_drag));
  }
  if (b.freeze_rotation != rb.freeze_rotation)
    w.set_fixed_rotation(rb.body_, b.freeze_rotation = rb.freeze_rotation);
  if (b.simulated != rb.simulated) w.set_enabled(rb.body_, b.simulated = rb.simulated);
  if (b.continuous != rb.continuous) w.set_bullet(rb.body_, b.continuous = rb.continuous);

  // Game code moved the object since the last sync: the body jumps there.
  if (physics_detail::moved_since_noted(rb.transform(), rb.synced_position_, rb.synced_rotation_)) {
    // The synced fields are read here as the new pose. The body pose is refreshed with them so
    // that write_back compares against the place jumped to, not the one left behind.
    rb.body_position_ = {rb.synced_position_.x, rb.synced_position_.y};
    rb.body_angle_ = z_angle(rb.synced_rotation_);
    w.set_transform(rb.body_, rb.body_position_, rb.body_angle_);
  }
}

// The static body of a collider without a Rigidbody2D, at its object's pose.
BodyHandle2D Physics2D::create_own_body(Collider2D& c) {
  const Transform& t = c.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  BodyDef2D d;
  d.type = BodyType2D::Static;
  d.position = {p.x, p.y};
  d.angle = z_angle(q);
  d.key = c.id_;
  // Noting the pose at creation lets sync_collider recognise later moves of the object.
  c.synced_position_ = p;
  c.synced_rotation_ = q;
  return world_->create_body(d);
}

void Physics2D::shaped(Collider2D& c, const ColliderDef2D& want, float scale) {
  c.built_scale_ = scale;
  c.area_ = area_of(want);
}

void Physics2D::sync_collider(Collider2D& c) {
  PhysicsWorld2D& w = *world_;
  Rigidbody2D* rb = rigidbody_for(c);
  const Transform& t = c.transform();

  // A mirrored object has a negative scale; the absolute value keeps the promise shape() relies
  // on.
  ColliderDef2D want = c.shape(glm::abs(Vec2(t.lossy_scale())));
  const physics_detail::Placement at =
      physics_detail::place_in_body(t, rb ? &rb->transform() : nullptr, {c.offset, 0.0f});
  want.offset = {at.centre.x, at.centre.y};
  want.angle = z_angle(at.rotation);
  want.is_trigger = c.is_trigger;
  // Out-of-range surface values are pulled into range instead of refused: density -1 becomes 0 and
  // bounciness 1.5 becomes 1.
  want.density = std::max(0.0f, c.density);
  want.friction = std::max(0.0f, c.material.friction);
  want.restitution = std::clamp(c.material.bounciness, 0.0f, 1.0f);
  // Queries get this key back in their hits and find the component by it.
  want.key = c.id_;
  assert(finite(want.size) && std::isfinite(want.radius) && finite(want.offset) &&
         std::isfinite(want.angle) && "collider sizes and offsets must be finite");
  assert(want.points.size() <= 8 && "a polygon collider has at most 8 points");

  build_collider(c, rb, std::move(want));

  // Applies just to a collider with its own static body; one under a Rigidbody2D has its pose
  // within that body set through offset and angle above.
  if (!c.own_body_.is_null() &&
      physics_detail::moved_since_noted(t, c.synced_position_, c.synced_rotation_)) {
    w.set_transform(c.own_body_, {c.synced_position_.x, c.synced_position_.y}, z_angle(c.synced_rotation_));
  }
}

// ---- stepping --------------------------------------------------------------------------------

void Physics2D::write_back(Rigidbody2D& rb) {
  if (!rb.is_built()) return;
  const PhysicsWorld2D& w = *world_;
  const Vec2 p = w.position(rb.body_);
  const float a = w.angle(rb.body_);
  if (p == rb.body_position_ && a == rb.body_angle_) return;  // resting, asleep or static
  Transform& t = rb.transform();
  // The solver knows only x and y, so the object's own z is carried over.
  if (p != rb.body_position_) t.set_position({p.x, p.y, t.position().z});
  if (a != rb.body_angle_) t.set_rotation(with_z_angle(t.rotation(), a));
  rb.body_position_ = p;
  rb.body_angle_ = a;
  // Read back from the transform after writing, so that the next sync_body does not mistake the
  // solver's motion for a move by game code and set the body's pose again.
  rb.synced_position_ = t.position();
  rb.synced_rotation_ = t.rotation();
}

// Kinematic targets given by move_position and move_rotation.
void Physics2D::before_step(PhysicsWorld2D& w, float) {
  for (Rigidbody2D* rb : bodies_) {
    if (!rb->pending_.move_target && !rb->pending_.move_turn) continue;
    // A missing half is filled with the body's current value, so a move without a turn asks for
    // the present angle. Both targets are then dropped and serve one step each.
    w.move_kinematic(rb->body_, rb->pending_.move_target.value_or(w.position(rb->body_)),
                     rb->pending_.move_turn.value_or(w.angle(rb->body_)));
    rb->pending_.move_target.reset();
    rb->pending_.move_turn.reset();
  }
}

// ---- queries ---------------------------------------------------------------------------------

std::vector<Collider2D*> Physics2D::overlap_point(Vec2 point) {
  sync();
  std::vector<Collider2D*> out;
  if (!world_) return out;
  for (const QueryHit2D& h : world_->point_query(point)) {
    // A hit whose key finds no component is left out.
    if (Collider2D* c = collider_by_id(h.collider_key)) out.push_back(c);
  }
  return out;
}

std::vector<Collider2D*> Physics2D::overlap_circle(Vec2 centre, float radius) {
  sync();
  std::vector<Collider2D*> out;
  // Written as a negation so that a NaN radius also gives an empty result.
  if (!world_ || !(radius > 0.0f)) return out;
  for (const QueryHit2D& h : world_->overlap_circle(centre, radius)) {
    if (Collider2D* c = collider_by_id(h.collider_key)) out.push_back(c);
  }
  return out;
}

std::optional<RaycastHit2D> Physics2D::raycast(Vec2 origin, Vec2 direction, float distance,
                                               bool include_triggers) {
  sync();
  const float length = glm::length(direction);
  if (!world_ || length <= 1e-6f || !(distance > 0.0f)) return std::nullopt;
  // Dividing by the length makes distance count in world units whatever the direction's length:
  // from (1, 1) along (0, 3) for 5 the ray ends at (1, 6). The check above keeps a near-zero
  // length out of this division.
  const Vec2 to = origin + direction / length * distance;
  const auto hit = world_->raycast(origin, to, include_triggers);
  if (!hit) return std::nullopt;
  Collider2D* c = collider_by_id(hit->hit.collider_key);
  if (c == nullptr) return std::nullopt;
  return RaycastHit2D{c, hit->point, hit->normal, hit->distance};
}

GameObject* Physics2D::object_at_screen_point(Vec2 screen) {
  const std::optional<physics_detail::ScreenRay> ray = physics_detail::main_camera_ray(*device_, screen);
  if (!ray) return nullptr;
  const Vec3 origin = ray->origin;
  const Vec3 dir = ray->direction;
  // 2D objects live in the z = 0 plane; an orthographic camera gives the same x, y at any depth.
  const Vec3 on_plane = std::abs(dir.z) > 1e-6f ? origin - dir * (origin.z / dir.z) : origin;
  const Vec3 eye = ray->camera->transform().position();
  const Vec3 forward = ray->camera->transform().forward();

  Collider2D* best = nullptr;
  float best_depth = 0.0f;
  for (Collider2D* c : overlap_point({on_plane.x, on_plane.y})) {
    // Depth is measured along the camera's forward axis, not as straight distance, so objects on
    // one plane facing the camera tie wherever they stand on screen.
    const float depth = glm::dot(c->transform().position() - eye, forward);
    if (best != nullptr) {
      // Solid before trigger, then nearer the camera, then smaller.
      if (c->is_trigger != best->is_trigger) {
        // A solid collider replaces a trigger without any look at depth, and a trigger never
        // replaces a solid one.
        if (c->is_trigger) continue;
      } else if (std::abs(depth - best_depth) > 1e-4f) {
        if (depth > best_depth) continue;
      } else if (c->area_ >= best->area_) {
        // With equal areas the one found first stays.
        continue;
      }
    }
    best = c;
    best_depth = depth;
  }
  return best ? &best->game_object() : nullptr;
}

// ---- contacts --------------------------------------------------------------------------------

void Physics2DTraits::place(Collision& c, const ContactEvent2D& view) {
  c.point = {view.point, 0.0f};
  // A ball resting on a floor sees an event normal of (0, -1), which becomes (0, 1), pointing from
  // the other object towards this one. The relative velocity is negated to match.
  c.normal = {-view.normal, 0.0f};  // the event's normal points from this side towards the other
  c.relative_velocity = {-view.relative_velocity, 0.0f};
  c.is_2d = true;
}

template class PhysicsBinding<Physics2DTraits>;

}  // namespace qb::platform
