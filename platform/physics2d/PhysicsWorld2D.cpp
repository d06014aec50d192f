#include "platform/engine/SlotTable.h"
#include "platform/physics2d/PhysicsWorld2D.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

#include <box2d/box2d.h>
#include <glm/geometric.hpp>

namespace qb::platform {
namespace {

static_assert(sizeof(std::uintptr_t) >= sizeof(std::uint64_t), "fixture user data holds a 64-bit id");

b2Vec2 to_b2(glm::vec2 v) { return {v.x, v.y}; }
glm::vec2 to_glm(const b2Vec2& v) { return {v.x, v.y}; }
bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

b2BodyType to_b2(BodyType2D type) {
  switch (type) {
    case BodyType2D::Static: return b2_staticBody;
    case BodyType2D::Kinematic: return b2_kinematicBody;
    case BodyType2D::Dynamic: return b2_dynamicBody;
  }
  return b2_staticBody;
}

BodyType2D from_b2(b2BodyType type) {
  switch (type) {
    case b2_staticBody: return BodyType2D::Static;
    case b2_kinematicBody: return BodyType2D::Kinematic;
    case b2_dynamicBody: return BodyType2D::Dynamic;
  }
  return BodyType2D::Static;
}

// Wraps an angle difference into [-pi, pi] so kinematic turns take the short way.
float wrap_angle(float radians) {
  constexpr float pi = std::numbers::pi_v<float>;
  float a = std::fmod(radians + pi, 2.0f * pi);
  if (a < 0.0f) a += 2.0f * pi;
  return a - pi;
}

// A capsule is two circles and a box, so a collider owns up to three fixtures.
constexpr std::size_t max_fixtures = 3;

struct ShapeParams {
  bool is_circle = false;
  b2CircleShape circle;
  b2PolygonShape polygon;
};

std::size_t build_shapes(const ColliderDef2D& def, float scale, std::array<ShapeParams, max_fixtures>& out) {
  const b2Rot rot(def.angle);
  const b2Vec2 offset = to_b2(def.offset * scale);
  const auto place = [&](glm::vec2 local) { return offset + b2Mul(rot, to_b2(local)); };

  switch (def.shape) {
    case ColliderShape2D::Box:
      out[0].polygon.SetAsBox(0.5f * def.size.x * scale, 0.5f * def.size.y * scale, offset, def.angle);
      return 1;
    case ColliderShape2D::Circle:
      out[0].is_circle = true;
      out[0].circle.m_p = offset;
      out[0].circle.m_radius = def.radius * scale;
      return 1;
    case ColliderShape2D::Capsule: {
      const bool vertical = def.direction == CapsuleDirection2D::Vertical;
      const float length = (vertical ? def.size.y : def.size.x) * scale;
      const float radius = 0.5f * (vertical ? def.size.x : def.size.y) * scale;
      const float half_straight = std::max(0.0f, 0.5f * length - radius);
      if (half_straight <= b2_linearSlop) {
        out[0].is_circle = true;
        out[0].circle.m_p = offset;
        out[0].circle.m_radius = radius;
        return 1;
      }
      const glm::vec2 axis = vertical ? glm::vec2{0.0f, 1.0f} : glm::vec2{1.0f, 0.0f};
      for (std::size_t i = 0; i < 2; ++i) {
        out[i].is_circle = true;
        out[i].circle.m_p = place(axis * (i == 0 ? half_straight : -half_straight));
        out[i].circle.m_radius = radius;
      }
      // Polygons carry a skin of b2_polygonRadius: thin the box by it so the sides line up with
      // the caps instead of making a ledge where they meet.
      const float across = std::max(radius - b2_polygonRadius, 0.5f * radius);
      out[2].polygon.SetAsBox(vertical ? across : half_straight, vertical ? half_straight : across, offset,
                              def.angle);
      return 3;
    }
    case ColliderShape2D::Polygon: {
      std::array<b2Vec2, b2_maxPolygonVertices> points{};
      const std::size_t n = std::min(def.points.size(), points.size());
      for (std::size_t i = 0; i < n; ++i) points[i] = place(def.points[i] * scale);
      out[0].polygon.Set(points.data(), static_cast<int32>(n));
      return 1;
    }
  }
  return 0;
}

[[maybe_unused]] bool valid_polygon(const std::vector<glm::vec2>& points) {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  float twice_area = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const glm::vec2 p = points[i];
    const glm::vec2 q = points[(i + 1) % points.size()];
    twice_area += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice_area) > 2.0f * b2_linearSlop * b2_linearSlop;
}

[[maybe_unused]] bool valid_def(const ColliderDef2D& d) {
  if (!finite(d.offset) || !std::isfinite(d.angle) || !(d.density >= 0.0f) || !(d.friction >= 0.0f) ||
      !(d.restitution >= 0.0f)) {
    return false;
  }
  switch (d.shape) {
    case ColliderShape2D::Box:
    case ColliderShape2D::Capsule: return d.size.x > 0.0f && d.size.y > 0.0f && finite(d.size);
    case ColliderShape2D::Circle: return d.radius > 0.0f && std::isfinite(d.radius);
    case ColliderShape2D::Polygon: return valid_polygon(d.points);
  }
  return false;
}

struct PairKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};

struct PairKeyHash {
  std::size_t operator()(const PairKey& k) const {
    return std::hash<std::uint64_t>{}(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
  }
};

PairKey make_pair_key(std::uint64_t a, std::uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

struct PairState {
  int touching = 0;        // fixture contacts of this collider pair that touch now
  bool trigger = false;    // kind the pair entered with
  bool lingering = false;  // stopped touching between steps; exit reported after the next step
  ContactSide2D a;
  ContactSide2D b;
};

}  // namespace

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

ContactEvent2D ContactEvent2D::flipped() const {
  ContactEvent2D e = *this;
  std::swap(e.a, e.b);
  e.normal = -normal;
  e.relative_velocity = -relative_velocity;
  return e;
}

struct PhysicsWorld2D::Impl final : b2ContactListener {
  struct BodyRecord {
    b2Body* body = nullptr;
    std::uint64_t key = 0;
    float mass = 0.0f;  // kg override; 0 = from densities
    std::vector<std::uint32_t> colliders;
  };

  struct ColliderRecord {
    ColliderDef2D def;
    float scale = 1.0f;
    BodyHandle2D body;
    bool enabled = true;
    std::array<b2Fixture*, max_fixtures> fixtures{};
    std::size_t fixture_count = 0;
  };

  struct KinematicMove {
    BodyHandle2D body;
    b2Vec2 target;
    float angle = 0.0f;
    b2Vec2 saved_velocity;
    float saved_angular_velocity = 0.0f;
  };

  explicit Impl(const WorldDef2D& def)
      : world(to_b2(def.gravity)),
        velocity_iterations(def.velocity_iterations),
        position_iterations(def.position_iterations) {
    assert(def.velocity_iterations > 0 && def.position_iterations > 0 && "solver iterations must be positive");
    world.SetContactListener(this);
    world.SetAllowSleeping(def.allow_sleep);
  }

  ~Impl() override { world.SetContactListener(nullptr); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  BodyRecord* get(BodyHandle2D h) { return bodies.get(h.index, h.generation); }
  const BodyRecord* get(BodyHandle2D h) const { return bodies.get(h.index, h.generation); }
  ColliderRecord* get(ColliderHandle2D h) { return colliders.get(h.index, h.generation); }
  const ColliderRecord* get(ColliderHandle2D h) const { return colliders.get(h.index, h.generation); }

  b2Body* body_ptr(BodyHandle2D h) const {
    const BodyRecord* r = get(h);
    return r != nullptr ? r->body : nullptr;
  }

  static ColliderHandle2D collider_handle(b2Fixture* f) {
    const std::uint64_t id = f->GetUserData().pointer;
    return {static_cast<std::uint32_t>(id & 0xFFFFFFFFu), static_cast<std::uint32_t>(id >> 32)};
  }

  QueryHit2D hit_of(b2Fixture* f) const {
    QueryHit2D hit;
    hit.collider = collider_handle(f);
    if (const ColliderRecord* c = get(hit.collider)) {
      hit.body = c->body;
      hit.collider_key = c->def.key;
      hit.is_trigger = c->def.is_trigger;
      if (const BodyRecord* b = get(c->body)) hit.body_key = b->key;
    }
    return hit;
  }

  ContactSide2D side_of(b2Fixture* f) const {
    const QueryHit2D h = hit_of(f);
    return {h.body, h.collider, h.body_key, h.collider_key, f->IsSensor()};
  }

  // ---- Fixtures -----------------------------------------------------------------------------

  void create_fixtures(ColliderHandle2D handle, ColliderRecord& c, b2Body* body) {
    std::array<ShapeParams, max_fixtures> shapes;
    c.fixture_count = build_shapes(c.def, c.scale, shapes);
    b2FixtureDef fd;
    fd.density = c.def.density;
    fd.friction = c.def.friction;
    fd.restitution = c.def.restitution;
    fd.isSensor = c.def.is_trigger;
    fd.filter.categoryBits = c.def.category;
    fd.filter.maskBits = c.def.mask;
    fd.userData.pointer = static_cast<std::uintptr_t>(pack_id(handle.index, handle.generation));
    for (std::size_t i = 0; i < c.fixture_count; ++i) {
      fd.shape = shapes[i].is_circle ? static_cast<const b2Shape*>(&shapes[i].circle) : &shapes[i].polygon;
      c.fixtures[i] = body->CreateFixture(&fd);
    }
  }

  static void destroy_fixtures(ColliderRecord& c, b2Body* body) {
    for (std::size_t i = 0; i < c.fixture_count; ++i) body->DestroyFixture(c.fixtures[i]);
    c.fixtures.fill(nullptr);
    c.fixture_count = 0;
  }

  // Rewrites the fixtures' geometry without destroying them, so their contacts survive.
  static void reshape_fixtures(ColliderRecord& c) {
    std::array<ShapeParams, max_fixtures> shapes;
    [[maybe_unused]] const std::size_t n = build_shapes(c.def, c.scale, shapes);
    assert(n == c.fixture_count && "a uniform scale keeps the fixture layout");
    for (std::size_t i = 0; i < c.fixture_count; ++i) {
      b2Shape* shape = c.fixtures[i]->GetShape();
      if (shapes[i].is_circle) {
        *static_cast<b2CircleShape*>(shape) = shapes[i].circle;
      } else {
        *static_cast<b2PolygonShape*>(shape) = shapes[i].polygon;
      }
    }
  }

  void refresh_mass(BodyRecord& b) {
    b.body->ResetMassData();
    if (b.mass <= 0.0f || b.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    b.body->GetMassData(&md);
    const float c2 = b2Dot(md.center, md.center);
    const float centroidal = md.I - md.mass * c2;
    const float ratio = md.mass > 0.0f ? b.mass / md.mass : 0.0f;
    md.mass = b.mass;
    md.I = centroidal * ratio + b.mass * c2;
    b.body->SetMassData(&md);
  }

  // Re-synchronises the broad phase with the body and makes the next step look for new contacts
  // at its start, so a pair broken by a change between steps can touch again in that very step.
  static void touch(b2Body* body) {
    body->SetTransform(body->GetPosition(), body->GetAngle());
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
  }

  // ---- Contacts (called by the world inside Step and inside structural changes) --------------

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    PairState& p = pairs[make_pair_key(fa->GetUserData().pointer, fb->GetUserData().pointer)];
    const bool resumed = p.lingering;
    const bool was_touching = p.touching > 0;
    p.lingering = false;
    ++p.touching;
    if (was_touching) return;  // another fixture of a multi-fixture collider
    if (resumed) {
      if (p.trigger == trigger) return;
      emit_exit(p);
    }

    ContactEvent2D e;
    e.kind = trigger ? ContactKind2D::TriggerEnter : ContactKind2D::CollisionEnter;
    e.a = side_of(fa);
    e.b = side_of(fb);
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    if (trigger) {
      if (!e.a.is_trigger) {
        std::swap(e.a, e.b);
        std::swap(ba, bb);
      }
      e.relative_velocity = to_glm(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    } else {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      const int32 count = contact->GetManifold()->pointCount;
      b2Vec2 point(0.0f, 0.0f);
      for (int32 i = 0; i < count; ++i) point += wm.points[i];
      if (count > 0) point *= 1.0f / static_cast<float>(count);
      e.point = to_glm(point);
      e.normal = to_glm(wm.normal);
      e.relative_velocity =
          to_glm(bb->GetLinearVelocityFromWorldPoint(point) - ba->GetLinearVelocityFromWorldPoint(point));
    }
    p.trigger = trigger;
    p.a = e.a;
    p.b = e.b;
    events.push_back(e);
  }

  void EndContact(b2Contact* contact) override {
    const auto key =
        make_pair_key(contact->GetFixtureA()->GetUserData().pointer, contact->GetFixtureB()->GetUserData().pointer);
    const auto it = pairs.find(key);
    if (it == pairs.end()) return;
    PairState& p = it->second;
    if (--p.touching > 0) return;
    if (in_step) {
      emit_exit(p);
      pairs.erase(it);
    } else if (!p.lingering) {
      p.lingering = true;
      lingering.push_back(key);
    }
  }

  void emit_exit(const PairState& p) {
    ContactEvent2D e;
    e.kind = p.trigger ? ContactKind2D::TriggerExit : ContactKind2D::CollisionExit;
    e.a = p.a;
    e.b = p.b;
    events.push_back(e);
  }

  void flush_lingering() {
    for (const PairKey& key : lingering) {
      const auto it = pairs.find(key);
      if (it == pairs.end() || !it->second.lingering) continue;
      emit_exit(it->second);
      pairs.erase(it);
    }
    lingering.clear();
  }

  b2World world;
  int velocity_iterations;
  int position_iterations;
  SlotTable<BodyRecord> bodies;
  SlotTable<ColliderRecord> colliders;
  std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
  std::vector<PairKey> lingering;
  std::vector<KinematicMove> moves;
  std::vector<ContactEvent2D> events;
  bool in_step = false;
};

// ---- World ---------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D(const WorldDef2D& def) : impl_(std::make_unique<Impl>(def)) {}
PhysicsWorld2D::~PhysicsWorld2D() = default;
PhysicsWorld2D::PhysicsWorld2D(PhysicsWorld2D&&) noexcept = default;
PhysicsWorld2D& PhysicsWorld2D::operator=(PhysicsWorld2D&&) noexcept = default;

std::span<const ContactEvent2D> PhysicsWorld2D::step(float dt) {
  assert(dt > 0.0f && std::isfinite(dt) && "step needs a positive time");
  Impl& w = *impl_;
  w.events.clear();

  for (Impl::KinematicMove& m : w.moves) {
    b2Body* b = w.body_ptr(m.body);
    if (b == nullptr || b->GetType() != b2_kinematicBody) continue;
    m.saved_velocity = b->GetLinearVelocity();
    m.saved_angular_velocity = b->GetAngularVelocity();
    b->SetLinearVelocity((1.0f / dt) * (m.target - b->GetPosition()));
    b->SetAngularVelocity(wrap_angle(m.angle - b->GetAngle()) / dt);
  }

  w.in_step = true;
  w.world.Step(dt, w.velocity_iterations, w.position_iterations);
  w.in_step = false;
  w.flush_lingering();

  for (const Impl::KinematicMove& m : w.moves) {
    b2Body* b = w.body_ptr(m.body);
    if (b == nullptr || b->GetType() != b2_kinematicBody) continue;
    b->SetLinearVelocity(m.saved_velocity);
    b->SetAngularVelocity(m.saved_angular_velocity);
  }
  w.moves.clear();
  return w.events;
}

void PhysicsWorld2D::set_gravity(glm::vec2 g) {
  assert(finite(g) && "gravity must be finite");
  impl_->world.SetGravity(to_b2(g));
  for (b2Body* b = impl_->world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  }
}

glm::vec2 PhysicsWorld2D::gravity() const { return to_glm(impl_->world.GetGravity()); }

// ---- Bodies ----------------------------------------------------------------------------------

BodyHandle2D PhysicsWorld2D::create_body(const BodyDef2D& def) {
  assert(finite(def.position) && std::isfinite(def.angle) && finite(def.linear_velocity) &&
         std::isfinite(def.angular_velocity) && "body state must be finite");
  assert(def.mass >= 0.0f && def.linear_damping >= 0.0f && def.angular_damping >= 0.0f &&
         "mass and damping must not be negative");
  Impl& w = *impl_;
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
  bd.userData.pointer = static_cast<std::uintptr_t>(pack_id(index, generation));

  Impl::BodyRecord& record = *w.get(handle);
  record.body = w.world.CreateBody(&bd);
  record.key = def.key;
  record.mass = def.mass;
  return handle;
}

void PhysicsWorld2D::destroy_body(BodyHandle2D body) {
  Impl& w = *impl_;
  Impl::BodyRecord* record = w.get(body);
  if (record == nullptr) return;
  // The world reports the end of every touching contact while the records are still alive.
  w.world.DestroyBody(record->body);
  for (const std::uint32_t c : record->colliders) w.colliders.erase(c);
  w.bodies.erase(body.index);
}

bool PhysicsWorld2D::is_valid(BodyHandle2D body) const { return impl_->get(body) != nullptr; }
std::size_t PhysicsWorld2D::body_count() const { return impl_->bodies.size(); }

std::uint64_t PhysicsWorld2D::key(BodyHandle2D body) const {
  const Impl::BodyRecord* r = impl_->get(body);
  return r != nullptr ? r->key : 0;
}

glm::vec2 PhysicsWorld2D::position(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? to_glm(b->GetPosition()) : glm::vec2{0.0f};
}

float PhysicsWorld2D::angle(BodyHandle2D body) const {
  const b2Body* b = impl_->body_ptr(body);
  return b != nullptr ? b->GetAngle() : 0.0f;
}

void PhysicsWorld2D::set_transform(BodyHandle2D body, glm::vec2 p, float radians) {
  assert(finite(p) && std::isfinite(radians) && "transform must be finite");
  b2Body* b = impl_->body_ptr(body);
  if (b == nullptr) return;
  b->SetTransform(to_b2(p), radians);
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

void PhysicsWorld2D::set_position(BodyHandle2D body, glm::vec2 p) { set_transform(body, p, angle(body)); }
void PhysicsWorld2D::set_angle(BodyHandle2D body, float radians) { set_transform(body, position(body), radians); }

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
  if (r == nullptr || r->body->GetType() == to_b2(t)) return;
  r->body->SetType(to_b2(t));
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
  r->mass = kg;
  impl_->refresh_mass(*r);
}

void PhysicsWorld2D::set_linear_damping(BodyHandle2D body, float per_second) {
  if (b2Body* b = impl_->body_ptr(body)) b->SetLinearDamping(per_second);
}

void PhysicsWorld2D::set_angular_damping(BodyHandle2D body, float per_second) {
  if (b2Body* b = impl_->body_ptr(body)) b->SetAngularDamping(per_second);
}

void PhysicsWorld2D::set_fixed_rotation(BodyHandle2D body, bool fixed) {
  Impl::BodyRecord* r = impl_->get(body);
  if (r == nullptr) return;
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
  b->SetEnabled(on);
  if (on) Impl::touch(b);
}

void PhysicsWorld2D::apply_force(BodyHandle2D body, glm::vec2 f) {
  assert(finite(f) && "force must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyForceToCenter(to_b2(f), true);
}

void PhysicsWorld2D::apply_force_at(BodyHandle2D body, glm::vec2 f, glm::vec2 world_point) {
  assert(finite(f) && finite(world_point) && "force must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyForce(to_b2(f), to_b2(world_point), true);
}

void PhysicsWorld2D::apply_torque(BodyHandle2D body, float t) {
  assert(std::isfinite(t) && "torque must be finite");
  if (b2Body* b = impl_->body_ptr(body)) b->ApplyTorque(t, true);
}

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
  const auto it = std::find_if(moves.begin(), moves.end(), [&](const auto& m) { return m.body == body; });
  Impl::KinematicMove& m = it != moves.end() ? *it : moves.emplace_back();
  m.body = body;
  m.target = to_b2(target);
  m.angle = target_angle;
}

// ---- Colliders -------------------------------------------------------------------------------

ColliderHandle2D PhysicsWorld2D::add_collider(BodyHandle2D body, const ColliderDef2D& def) {
  assert(valid_def(def) && "collider shape must be positive, finite and (polygons) convex with 3 to 8 points");
  Impl& w = *impl_;
  if (w.get(body) == nullptr) return {};
  Impl::ColliderRecord record;
  record.def = def;
  record.body = body;
  const auto [index, generation] = w.colliders.insert(std::move(record));
  const ColliderHandle2D handle{index, generation};
  Impl::BodyRecord& b = *w.get(body);
  b.colliders.push_back(index);
  w.create_fixtures(handle, *w.get(handle), b.body);
  w.refresh_mass(b);
  return handle;
}

void PhysicsWorld2D::remove_collider(ColliderHandle2D collider) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr) return;
  Impl::BodyRecord& b = *w.get(c->body);
  Impl::destroy_fixtures(*c, b.body);
  std::erase(b.colliders, collider.index);
  w.refresh_mass(b);
  w.colliders.erase(collider.index);
}

bool PhysicsWorld2D::is_valid(ColliderHandle2D collider) const { return impl_->get(collider) != nullptr; }

BodyHandle2D PhysicsWorld2D::body_of(ColliderHandle2D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->body : BodyHandle2D{};
}

std::uint64_t PhysicsWorld2D::key(ColliderHandle2D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->def.key : 0;
}

bool PhysicsWorld2D::collider_enabled(ColliderHandle2D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr && c->enabled;
}

void PhysicsWorld2D::set_collider_enabled(ColliderHandle2D collider, bool on) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr || c->enabled == on) return;
  c->enabled = on;
  Impl::BodyRecord& b = *w.get(c->body);
  if (on) {
    w.create_fixtures(collider, *c, b.body);
  } else {
    Impl::destroy_fixtures(*c, b.body);
  }
  w.refresh_mass(b);
  Impl::touch(b.body);
}

bool PhysicsWorld2D::collider_is_trigger(ColliderHandle2D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr && c->def.is_trigger;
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
  c->scale = scale;
  if (!c->enabled) return;
  Impl::BodyRecord& b = *w.get(c->body);
  Impl::reshape_fixtures(*c);
  w.refresh_mass(b);
  Impl::touch(b.body);
}

float PhysicsWorld2D::collider_scale(ColliderHandle2D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->scale : 0.0f;
}

void PhysicsWorld2D::set_collider_filter(ColliderHandle2D collider, std::uint16_t category, std::uint16_t mask) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr) return;
  c->def.category = category;
  c->def.mask = mask;
  b2Filter filter;
  filter.categoryBits = category;
  filter.maskBits = mask;
  for (std::size_t i = 0; i < c->fixture_count; ++i) c->fixtures[i]->SetFilterData(filter);
}

// ---- Queries -------------------------------------------------------------------------------

namespace {

// Collects each collider once, however many of its fixtures match.
void add_unique(std::vector<QueryHit2D>& hits, const QueryHit2D& hit) {
  const auto same = [&](const QueryHit2D& h) { return h.collider == hit.collider; };
  if (std::none_of(hits.begin(), hits.end(), same)) hits.push_back(hit);
}

template <class Test>
class FixtureQuery final : public b2QueryCallback {
public:
  FixtureQuery(std::uint16_t mask, Test test) : mask_(mask), test_(std::move(test)) {}
  bool ReportFixture(b2Fixture* f) override {
    if ((f->GetFilterData().categoryBits & mask_) != 0 && test_(f)) found.push_back(f);
    return true;
  }
  std::vector<b2Fixture*> found;

private:
  std::uint16_t mask_;
  Test test_;
};

class NearestRay final : public b2RayCastCallback {
public:
  NearestRay(bool include_triggers, std::uint16_t mask) : include_triggers_(include_triggers), mask_(mask) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    if ((f->IsSensor() && !include_triggers_) || (f->GetFilterData().categoryBits & mask_) == 0) return -1.0f;
    fixture = f;
    hit_point = point;
    hit_normal = normal;
    hit_fraction = fraction;
    return fraction;
  }
  b2Fixture* fixture = nullptr;
  b2Vec2 hit_point;
  b2Vec2 hit_normal;
  float hit_fraction = 1.0f;

private:
  bool include_triggers_;
  std::uint16_t mask_;
};

}  // namespace

std::vector<QueryHit2D> PhysicsWorld2D::point_query(glm::vec2 point, std::uint16_t mask) const {
  assert(finite(point) && "query point must be finite");
  const b2Vec2 p = to_b2(point);
  FixtureQuery query(mask, [&](const b2Fixture* f) { return f->TestPoint(p); });
  b2AABB box;
  box.lowerBound = p - b2Vec2(0.001f, 0.001f);
  box.upperBound = p + b2Vec2(0.001f, 0.001f);
  impl_->world.QueryAABB(&query, box);
  std::vector<QueryHit2D> hits;
  for (b2Fixture* f : query.found) add_unique(hits, impl_->hit_of(f));
  return hits;
}

std::vector<QueryHit2D> PhysicsWorld2D::overlap_circle(glm::vec2 centre, float radius, std::uint16_t mask) const {
  assert(finite(centre) && radius > 0.0f && std::isfinite(radius) && "circle must be finite and positive");
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at;
  at.Set(to_b2(centre), 0.0f);
  FixtureQuery query(mask, [&](b2Fixture* f) {
    return b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform());
  });
  b2AABB box;
  box.lowerBound = to_b2(centre) - b2Vec2(radius, radius);
  box.upperBound = to_b2(centre) + b2Vec2(radius, radius);
  impl_->world.QueryAABB(&query, box);
  std::vector<QueryHit2D> hits;
  for (b2Fixture* f : query.found) add_unique(hits, impl_->hit_of(f));
  return hits;
}

std::optional<RayHit2D> PhysicsWorld2D::raycast(glm::vec2 from, glm::vec2 to, bool include_triggers,
                                                std::uint16_t mask) const {
  assert(finite(from) && finite(to) && "ray must be finite");
  const float length = glm::length(to - from);
  if (length <= 1e-6f) return std::nullopt;
  NearestRay ray(include_triggers, mask);
  impl_->world.RayCast(&ray, to_b2(from), to_b2(to));
  if (ray.fixture == nullptr) return std::nullopt;
  RayHit2D hit;
  hit.hit = impl_->hit_of(ray.fixture);
  hit.point = to_glm(ray.hit_point);
  hit.normal = to_glm(ray.hit_normal);
  hit.distance = ray.hit_fraction * length;
  return hit;
}

}  // namespace qb::platform
