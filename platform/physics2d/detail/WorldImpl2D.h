/*
 * Keeps the records and contact bookkeeping around a Box2D world and turns collider definitions
 * into fixtures. Each fixture carries its collider's packed id as user data, which leads contact
 * callbacks and hits back to the collider, its body and their keys. Fixture contacts are counted
 * per collider pair, so a collider made of several fixtures gives one enter and one exit. A pair
 * that breaks outside a step waits in `lingering` and may touch again before flush_lingering
 * without any event.
 */
#pragma once
#ifndef QB_INTERNALS_PHYSICS2D
#error \
    "platform/physics2d/detail/WorldImpl2D.h is private to platform/physics2d: use Physics2D and its components"
#endif
// The inside of PhysicsWorld2D, shared by its sources: the records behind the handles, the solver's
// world and its contact listener, and the conversions to and from the solver's types.
// PhysicsWorld2D.cpp has the public front end, PhysicsQueries2D.cpp the point, area and ray queries.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "platform/engine/SlotTable.h"
#include "platform/physics/detail/WorldRecords.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace qb::platform {
namespace physics2d_detail {

static_assert(sizeof(std::uintptr_t) >= sizeof(std::uint64_t), "fixture user data holds a 64-bit id");

inline b2Vec2 to_b2(glm::vec2 v) {
  return {v.x, v.y};
}
inline glm::vec2 to_glm(const b2Vec2& v) {
  return {v.x, v.y};
}
inline bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

inline b2BodyType to_b2(BodyType2D type) {
  switch (type) {
    case BodyType2D::Static:
      return b2_staticBody;
    case BodyType2D::Kinematic:
      return b2_kinematicBody;
    case BodyType2D::Dynamic:
      return b2_dynamicBody;
  }
  // A value outside the enum becomes a static body, which the solver does not move.
  return b2_staticBody;
}

inline BodyType2D from_b2(b2BodyType type) {
  switch (type) {
    case b2_staticBody:
      return BodyType2D::Static;
    case b2_kinematicBody:
      return BodyType2D::Kinematic;
    case b2_dynamicBody:
      return BodyType2D::Dynamic;
  }
  return BodyType2D::Static;
}

// Wraps an angle difference into [-pi, pi] so kinematic turns take the short way.
inline float wrap_angle(float radians) {
  constexpr float pi = std::numbers::pi_v<float>;
  // Shifting by pi lets one fmod do the wrap: 3pi/2 becomes 5pi/2, fmod leaves pi/2, and taking pi
  // off again gives -pi/2.
  float a = std::fmod(radians + pi, 2.0f * pi);
  // fmod keeps the sign of its dividend: for -3pi/2 the remainder is -pi/2, which must become
  // 3pi/2 here to end as pi/2.
  if (a < 0.0f) a += 2.0f * pi;
  return a - pi;
}

// A capsule is two circles and a box, so a collider owns up to three fixtures.
inline constexpr std::size_t max_fixtures = 3;

// Holds both shapes by value; is_circle tells which of the two was filled in.
struct ShapeParams {
  bool is_circle = false;
  b2CircleShape circle;
  b2PolygonShape polygon;
};

// Fills the front of `out` and returns how many entries are used. Shapes come out in the body's
// frame: sizes and offset are multiplied by the scale, the angle is not.
inline std::size_t build_shapes(const ColliderDef2D& def, float scale,
                                std::array<ShapeParams, max_fixtures>& out) {
  const b2Rot rot(def.angle);
  const b2Vec2 offset = to_b2(def.offset * scale);
  // Rotates about the collider's own centre first, then moves by the offset, which is not rotated.
  const auto place = [&](glm::vec2 local) { return offset + b2Mul(rot, to_b2(local)); };

  switch (def.shape) {
    case ColliderShape2D::Box:
      // SetAsBox takes half extents, hence the factor 0.5 on the full size.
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
      // The length includes both caps: a vertical size of (1, 3) at scale 1 has radius 0.5 and
      // leaves half_straight = 1.5 - 0.5 = 1. A capsule shorter than its width is clamped to 0.
      const float half_straight = std::max(0.0f, 0.5f * length - radius);
      // With next to no straight part the two caps coincide and the box would be degenerate, so
      // one circle stands for all.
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
      // Bounds the copy by the fixed array; valid_polygon refuses longer outlines.
      const std::size_t n = std::min(def.points.size(), points.size());
      for (std::size_t i = 0; i < n; ++i) points[i] = place(def.points[i] * scale);
      // Set builds the convex hull of the points itself, which is why either winding will do.
      out[0].polygon.Set(points.data(), static_cast<int32>(n));
      return 1;
    }
  }
  return 0;
}

// Sums the cross products of neighbouring points (the shoelace formula). The unit square (0,0),
// (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, twice its area.
inline bool valid_polygon(const std::vector<glm::vec2>& points) {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  float twice_area = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const glm::vec2 p = points[i];
    const glm::vec2 q = points[(i + 1) % points.size()];
    twice_area += p.x * q.y - q.x * p.y;
  }
  // The sign only tells the winding, so it is dropped. Points on one line sum to about 0 and are
  // refused, as is an area of b2_linearSlop squared or less.
  return std::abs(twice_area) > 2.0f * b2_linearSlop * b2_linearSlop;
}

inline bool valid_def(const ColliderDef2D& d) {
  // Written as !(x >= 0) instead of x < 0 so that NaN is refused too.
  if (!finite(d.offset) || !std::isfinite(d.angle) || !(d.density >= 0.0f) || !(d.friction >= 0.0f) ||
      !(d.restitution >= 0.0f)) {
    return false;
  }
  switch (d.shape) {
    case ColliderShape2D::Box:
    case ColliderShape2D::Capsule:
      // Infinity passes the > 0 tests, so finiteness is checked separately.
      return d.size.x > 0.0f && d.size.y > 0.0f && finite(d.size);
    case ColliderShape2D::Circle:
      return d.radius > 0.0f && std::isfinite(d.radius);
    case ColliderShape2D::Polygon:
      return valid_polygon(d.points);
  }
  return false;
}

// Names two colliders regardless of order: make_pair_key puts the smaller id in `low`, because
// Box2D may present the same pair either way round.
struct PairKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};

struct PairKeyHash {
  std::size_t operator()(const PairKey& k) const {
    // The multiplication spreads `low` before the xor; a plain xor would give (1, 2) and (4, 7)
    // the same hash, 3.
    return std::hash<std::uint64_t>{}(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
  }
};

inline PairKey make_pair_key(std::uint64_t a, std::uint64_t b) {
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

struct PairState {
  int touching = 0;        // fixture contacts of this collider pair that touch now
  bool trigger = false;    // kind the pair entered with
  bool lingering = false;  // stopped touching between steps; exit reported after the next step
  // Both sides as reported on entry, so the exit can name them in the same order even after a
  // collider's record is gone.
  ContactSide2D a;
  ContactSide2D b;
};

struct BodyRecord2D : physics_detail::BodyRecordBase {
  // Owned by the b2World; the record only points at it.
  b2Body* body = nullptr;
  float mass = 0.0f;  // kg override; 0 = from densities
};

// Only the first fixture_count entries of `fixtures` are in use; destroy_fixtures sets the others
// back to null.
struct ColliderRecord2D : physics_detail::ColliderRecordBase<ColliderDef2D, BodyHandle2D> {
  std::array<b2Fixture*, max_fixtures> fixtures{};
  std::size_t fixture_count = 0;
};

struct WorldImpl2D final
    : b2ContactListener,
      physics_detail::WorldRecords<BodyRecord2D, ColliderRecord2D, BodyHandle2D, ColliderHandle2D> {
  using BodyRecord = BodyRecord2D;
  using ColliderRecord = ColliderRecord2D;

  struct KinematicMove {
    BodyHandle2D body;
    b2Vec2 target;
    float angle = 0.0f;
    b2Vec2 saved_velocity;
    float saved_angular_velocity = 0.0f;
  };

  explicit WorldImpl2D(const WorldDef2D& def)
      : world(to_b2(def.gravity)),
        velocity_iterations(def.velocity_iterations),
        position_iterations(def.position_iterations) {
    assert(def.velocity_iterations > 0 && def.position_iterations > 0 &&
           "solver iterations must be positive");
    world.SetContactListener(this);
    world.SetAllowSleeping(def.allow_sleep);
  }

  // `world` is declared before `pairs` and `events` and so is destroyed after them; detaching the
  // listener first keeps callbacks away from containers that are gone.
  ~WorldImpl2D() override { world.SetContactListener(nullptr); }
  // The world holds a pointer to this object as its listener, so the object must stay at its
  // address.
  WorldImpl2D(const WorldImpl2D&) = delete;
  WorldImpl2D& operator=(const WorldImpl2D&) = delete;

  // One step of the solver (kinematic targets reached through a velocity for that step), then the
  // exits of pairs broken between steps.
  void advance(float dt);

  // Null when the handle has no record.
  b2Body* body_ptr(BodyHandle2D h) const {
    const BodyRecord* r = get(h);
    return r != nullptr ? r->body : nullptr;
  }

  // Undoes the packing done in create_fixtures: the low 32 bits are the handle's first field, the
  // high 32 its second. Id 0x200000005 gives {5, 2}.
  static ColliderHandle2D collider_handle(b2Fixture* f) {
    const std::uint64_t id = f->GetUserData().pointer;
    return {static_cast<std::uint32_t>(id & 0xFFFFFFFFu), static_cast<std::uint32_t>(id >> 32)};
  }

  // Without a collider record the hit carries only the handle; without a body record, body_key
  // keeps its default.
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
    // The trigger flag comes from the fixture, the same source BeginContact uses to pick the kind
    // of event.
    return {h.body, h.collider, h.body_key, h.collider_key, f->IsSensor()};
  }

  // ---- Fixtures -----------------------------------------------------------------------------

  void create_fixtures(ColliderHandle2D handle, ColliderRecord& c, b2Body* body) {
    // A local array is enough because CreateFixture clones the shape it is given.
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
      // Box2D recomputes the body's mass when a fixture with density is added, which overwrites a
      // mass override; refresh_mass has to run afterwards.
      c.fixtures[i] = body->CreateFixture(&fd);
    }
  }

  static void destroy_fixtures(ColliderRecord& c, b2Body* body) {
    // Box2D calls EndContact from in here for contacts that still touch; outside a step their
    // pairs become lingering.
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
      // The casts rely on each slot keeping its kind, circle or polygon. Only the geometry changes
      // here: broad phase and mass keep the old size until touch and refresh_mass run.
      if (shapes[i].is_circle) {
        *static_cast<b2CircleShape*>(shape) = shapes[i].circle;
      } else {
        *static_cast<b2PolygonShape*>(shape) = shapes[i].polygon;
      }
    }
  }

  void refresh_mass(BodyRecord& b) {
    // Takes mass, centre and inertia from the fixtures' densities; this is the final result for
    // bodies without an override and for those that are not dynamic.
    b.body->ResetMassData();
    if (b.mass <= 0.0f || b.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    b.body->GetMassData(&md);
    const float c2 = b2Dot(md.center, md.center);
    // Box2D gives the inertia about the body's origin, but only the part about the centre of mass
    // scales with mass alone. With mass 2, centre at distance 1 and I = 3, that part is 3 - 2 = 1.
    const float centroidal = md.I - md.mass * c2;
    const float ratio = md.mass > 0.0f ? b.mass / md.mass : 0.0f;
    md.mass = b.mass;
    // Moves the scaled inertia back to the origin. An override of 4 in the example above has ratio
    // 2, so I = 1 * 2 + 4 * 1 = 6.
    md.I = centroidal * ratio + b.mass * c2;
    b.body->SetMassData(&md);
  }

  // Re-synchronises the broad phase with the body and makes the next step look for new contacts
  // at its start, so a pair broken by a change between steps can touch again in that very step.
  static void touch(b2Body* body) {
    body->SetTransform(body->GetPosition(), body->GetAngle());
    // The step passes over contacts between sleeping bodies, so the body must be awake to find its
    // new ones.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
  }

  // ---- Contacts (called by the world inside Step and inside structural changes) --------------

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    // Creates the entry when the pair is new, with a count of 0 and no lingering flag.
    PairState& p = pairs[make_pair_key(fa->GetUserData().pointer, fb->GetUserData().pointer)];
    // Both flags are read before the lines below overwrite them.
    const bool resumed = p.lingering;
    const bool was_touching = p.touching > 0;
    p.lingering = false;
    ++p.touching;
    if (was_touching) return;  // another fixture of a multi-fixture collider
    if (resumed) {
      // The pair broke and touched again between two reports with its kind unchanged, so neither
      // an exit nor an enter is due.
      if (p.trigger == trigger) return;
      // The pair changed between solid and trigger: the exit of the old kind goes out before the
      // enter of the new one.
      emit_exit(p);
    }

    ContactEvent2D e;
    e.kind = trigger ? ContactKind2D::TriggerEnter : ContactKind2D::CollisionEnter;
    e.a = side_of(fa);
    e.b = side_of(fb);
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    if (trigger) {
      // Puts the trigger on side a, and swaps the bodies with it so that the velocity stays that
      // of b seen from a. If both are triggers the order is kept.
      if (!e.a.is_trigger) {
        std::swap(e.a, e.b);
        std::swap(ba, bb);
      }
      // Sensors get no manifold in Box2D, so there is no contact point to measure at, and point
      // and normal keep their defaults.
      e.relative_velocity = to_glm(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    } else {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      const int32 count = contact->GetManifold()->pointCount;
      b2Vec2 point(0.0f, 0.0f);
      for (int32 i = 0; i < count; ++i) point += wm.points[i];
      // Averages the manifold's points, so a box lying flat on an edge reports the middle of the
      // two.
      if (count > 0) point *= 1.0f / static_cast<float>(count);
      e.point = to_glm(point);
      e.normal = to_glm(wm.normal);
      // Measured at the contact point, so the spin of both bodies counts as well.
      e.relative_velocity =
          to_glm(bb->GetLinearVelocityFromWorldPoint(point) - ba->GetLinearVelocityFromWorldPoint(point));
    }
    p.trigger = trigger;
    p.a = e.a;
    p.b = e.b;
    events.push_back(e);
  }

  void EndContact(b2Contact* contact) override {
    const auto key = make_pair_key(contact->GetFixtureA()->GetUserData().pointer,
                                   contact->GetFixtureB()->GetUserData().pointer);
    const auto it = pairs.find(key);
    // Uses find instead of [] so that an unknown pair is ignored and not created.
    if (it == pairs.end()) return;
    PairState& p = it->second;
    // Other fixtures of the two colliders still touch: with both caps of a capsule on the ground,
    // lifting one takes the count from 2 to 1.
    if (--p.touching > 0) return;
    if (in_step) {
      emit_exit(p);
      pairs.erase(it);
    } else if (!p.lingering) {
      // The entry stays in `pairs` with a count of 0, so BeginContact can resume it.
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

  // Reports the exits held back by EndContact. Pairs that touched again have lost their flag and
  // are skipped. A key can be listed twice after breaking, resuming and breaking again; the first
  // visit erases the pair and the second finds nothing.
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
  std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
  std::vector<PairKey> lingering;
  std::vector<KinematicMove> moves;
  std::vector<ContactEvent2D> events;
  // Decides in EndContact whether an exit is reported at once or held back.
  bool in_step = false;
};

}  // namespace physics2d_detail

using namespace physics2d_detail;

}  // namespace qb::platform
