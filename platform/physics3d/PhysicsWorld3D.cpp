#include "platform/engine/SlotTable.h"
#include "platform/physics3d/PhysicsWorld3D.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace qb::platform {
namespace {

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform to_bt(glm::vec3 p, glm::quat q) { return btTransform(to_bt(q), to_bt(p)); }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }
[[maybe_unused]] bool unit(glm::quat q) { return finite(q) && std::abs(glm::length(q) - 1.0f) < 1e-3f; }

btVector3 factor(glm::bvec3 frozen) {
  return {frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f};
}

[[maybe_unused]] bool valid_def(const ColliderDef3D& d) {
  if (!finite(d.offset) || !unit(d.rotation)) return false;
  switch (d.shape) {
    case ColliderShape3D::Box: return finite(d.size) && d.size.x > 0.0f && d.size.y > 0.0f && d.size.z > 0.0f;
    case ColliderShape3D::Sphere: return std::isfinite(d.radius) && d.radius > 0.0f;
    case ColliderShape3D::Capsule:
    case ColliderShape3D::Cylinder:
      return std::isfinite(d.radius) && std::isfinite(d.height) && d.radius > 0.0f && d.height > 0.0f;
    case ColliderShape3D::Mesh:
      return d.vertices.size() >= 3 && !d.indices.empty() && d.indices.size() % 3 == 0 &&
             std::all_of(d.indices.begin(), d.indices.end(), [&](std::uint32_t i) { return i < d.vertices.size(); }) &&
             std::all_of(d.vertices.begin(), d.vertices.end(), [](glm::vec3 v) { return finite(v); });
  }
  return false;
}

// Volume of the shape as defined, used to share a compound body's mass among its parts.
float volume(const ColliderDef3D& d, float scale) {
  constexpr float pi = std::numbers::pi_v<float>;
  const float r = d.radius * scale;
  const float h = d.height * scale;
  switch (d.shape) {
    case ColliderShape3D::Box: return d.size.x * d.size.y * d.size.z * scale * scale * scale;
    case ColliderShape3D::Sphere: return 4.0f / 3.0f * pi * r * r * r;
    case ColliderShape3D::Capsule: return pi * r * r * std::max(0.0f, h - 2.0f * r) + 4.0f / 3.0f * pi * r * r * r;
    case ColliderShape3D::Cylinder: return pi * r * r * h;
    case ColliderShape3D::Mesh: {
      glm::vec3 lo = d.vertices.front();
      glm::vec3 hi = lo;
      for (const glm::vec3 v : d.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      const glm::vec3 e = (hi - lo) * scale;
      return e.x * e.y * e.z;
    }
  }
  return 0.0f;
}

struct PairKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

// A collider pair found touching after a step.
struct Touch {
  PairKey key;
  bool trigger = false;
  ContactSide3D a;
  ContactSide3D b;
  glm::vec3 point_sum{0.0f};
  int points = 0;
  glm::vec3 normal{0.0f};
  float impulse = 0.0f;
  glm::vec3 relative_velocity{0.0f};
};

}  // namespace

ColliderDef3D ColliderDef3D::box(glm::vec3 full_size) {
  ColliderDef3D d;
  d.shape = ColliderShape3D::Box;
  d.size = full_size;
  return d;
}

ColliderDef3D ColliderDef3D::sphere(float r) {
  ColliderDef3D d;
  d.shape = ColliderShape3D::Sphere;
  d.radius = r;
  return d;
}

ColliderDef3D ColliderDef3D::capsule(float r, float h, Axis3D a) {
  ColliderDef3D d;
  d.shape = ColliderShape3D::Capsule;
  d.radius = r;
  d.height = h;
  d.axis = a;
  return d;
}

ColliderDef3D ColliderDef3D::cylinder(float r, float h, Axis3D a) {
  ColliderDef3D d;
  d.shape = ColliderShape3D::Cylinder;
  d.radius = r;
  d.height = h;
  d.axis = a;
  return d;
}

ColliderDef3D ColliderDef3D::mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
  ColliderDef3D d;
  d.shape = ColliderShape3D::Mesh;
  d.vertices = std::move(vertices);
  d.indices = std::move(indices);
  return d;
}

ContactEvent3D ContactEvent3D::flipped() const {
  ContactEvent3D e = *this;
  std::swap(e.a, e.b);
  e.normal = -normal;
  e.relative_velocity = -relative_velocity;
  return e;
}

struct PhysicsWorld3D::Impl {
  struct ColliderRecord {
    ColliderDef3D def;
    float scale = 1.0f;
    BodyHandle3D body;
    bool enabled = true;
    // Triangle data a mesh shape points into (scaled); kept alive with the shape.
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_data;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> trigger;  // the trigger's own object; null for solids
  };

  struct BodyRecord {
    // Shapes are declared before the body so the body goes first.
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    BodyType3D type = BodyType3D::Static;
    std::uint64_t key = 0;
    float mass = 1.0f;
    bool use_gravity = true;
    bool allow_sleep = true;
    bool continuous = false;
    bool enabled = true;
    bool in_world = false;
    glm::bvec3 freeze_position{false};
    glm::bvec3 freeze_rotation{false};
    std::vector<std::uint32_t> colliders;        // every collider, in creation order
    std::vector<std::uint32_t> solid_children;   // enabled solids, in compound child order
    // Kinematic motion: the velocity it keeps and a one-step target.
    glm::vec3 kinematic_velocity{0.0f};
    glm::vec3 kinematic_angular_velocity{0.0f};
    bool has_target = false;
    btTransform target = btTransform::getIdentity();
    // Velocities at the start of the current step, for the events' relative velocity.
    glm::vec3 step_velocity{0.0f};
    glm::vec3 step_angular_velocity{0.0f};
  };

  // Decides which proxy pairs reach the narrow phase.
  struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
          (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
        return false;
      }
      const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      if (o0->getUserIndex() < 0 || o1->getUserIndex() < 0) return true;
      if (o0->getUserIndex() == o1->getUserIndex()) return false;  // parts of one body
      if (o0->getUserIndex2() >= 0 || o1->getUserIndex2() >= 0) {
        return !(o0->isStaticObject() && o1->isStaticObject());
      }
      return !(o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject());
    }
  };

  explicit Impl(const WorldDef3D& def)
      : config(std::make_unique<btDefaultCollisionConfiguration>()),
        dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
        broadphase(std::make_unique<btDbvtBroadphase>()),
        solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
        world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         config.get())),
        touch_distance(def.touch_distance) {
    assert(finite(def.gravity) && def.solver_iterations > 0 && def.touch_distance >= 0.0f &&
           "world parameters out of range");
    world->setGravity(to_bt(def.gravity));
    world->getSolverInfo().m_numIterations = def.solver_iterations;
    world->getPairCache()->setOverlapFilterCallback(&filter);
  }

  ~Impl() {
    bodies.for_each([&](std::uint32_t, std::uint32_t, BodyRecord& b) { remove_from_world(b); });
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  BodyRecord* get(BodyHandle3D h) { return bodies.get(h.index, h.generation); }
  const BodyRecord* get(BodyHandle3D h) const { return bodies.get(h.index, h.generation); }
  ColliderRecord* get(ColliderHandle3D h) { return colliders.get(h.index, h.generation); }
  const ColliderRecord* get(ColliderHandle3D h) const { return colliders.get(h.index, h.generation); }

  btRigidBody* rb(BodyHandle3D h) const {
    const BodyRecord* b = get(h);
    return b != nullptr ? b->rb.get() : nullptr;
  }

  // ---- Shapes ----------------------------------------------------------------------------------

  static std::unique_ptr<btCollisionShape> make_shape(ColliderRecord& c, BodyType3D body_type) {
    const ColliderDef3D& d = c.def;
    const float s = c.scale;
    const float r = d.radius * s;
    const float h = d.height * s;
    switch (d.shape) {
      case ColliderShape3D::Box: {
        const btVector3 half = to_bt(0.5f * d.size * s);
        auto box = std::make_unique<btBoxShape>(half);
        // The default margin would round off most of a small box; keep it a fraction of the box.
        box->setMargin(std::min(box->getMargin(), 0.2f * half[half.minAxis()]));
        return box;
      }
      case ColliderShape3D::Sphere: return std::make_unique<btSphereShape>(r);
      case ColliderShape3D::Capsule: {
        const float straight = std::max(0.0f, h - 2.0f * r);
        switch (d.axis) {
          case Axis3D::X: return std::make_unique<btCapsuleShapeX>(r, straight);
          case Axis3D::Y: return std::make_unique<btCapsuleShape>(r, straight);
          case Axis3D::Z: return std::make_unique<btCapsuleShapeZ>(r, straight);
        }
        break;
      }
      case ColliderShape3D::Cylinder: {
        std::unique_ptr<btCylinderShape> cylinder;
        switch (d.axis) {
          case Axis3D::X: cylinder = std::make_unique<btCylinderShapeX>(btVector3(0.5f * h, r, r)); break;
          case Axis3D::Y: cylinder = std::make_unique<btCylinderShape>(btVector3(r, 0.5f * h, r)); break;
          case Axis3D::Z: cylinder = std::make_unique<btCylinderShapeZ>(btVector3(r, r, 0.5f * h)); break;
        }
        cylinder->setMargin(std::min(cylinder->getMargin(), 0.2f * std::min(r, 0.5f * h)));
        return cylinder;
      }
      case ColliderShape3D::Mesh: {
        if (body_type == BodyType3D::Dynamic) {
          auto hull = std::make_unique<btConvexHullShape>();
          for (const glm::vec3 v : d.vertices) hull->addPoint(to_bt(v * s), false);
          // The margin is a skin around the points, not inside them: keep it thin.
          hull->setMargin(0.01f);
          hull->recalcLocalAabb();
          return hull;
        }
        c.mesh_vertices.clear();
        for (const glm::vec3 v : d.vertices) c.mesh_vertices.insert(c.mesh_vertices.end(), {v.x * s, v.y * s, v.z * s});
        c.mesh_indices.assign(d.indices.begin(), d.indices.end());
        c.mesh_data = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(c.mesh_indices.size() / 3), c.mesh_indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(d.vertices.size()), c.mesh_vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        return std::make_unique<btBvhTriangleMeshShape>(c.mesh_data.get(), true);
      }
    }
    return std::make_unique<btSphereShape>(r);
  }

  static btTransform local_transform(const ColliderRecord& c) {
    return to_bt(c.def.offset * c.scale, c.def.rotation);
  }

  static bool is_identity(const ColliderRecord& c) {
    return c.def.offset == glm::vec3(0.0f) && c.def.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }

  // Diagonal inertia of the body's solid parts for `mass`, each part weighted by its volume.
  btVector3 inertia_of(const BodyRecord& b, float mass) const {
    if (b.solid_children.empty()) return btVector3(0.1f, 0.1f, 0.1f) * mass;
    if (b.compound == nullptr) {
      btVector3 inertia;
      colliders.at(b.solid_children.front())->shape->calculateLocalInertia(mass, inertia);
      return inertia;
    }
    float total = 0.0f;
    for (const std::uint32_t ci : b.solid_children) total += volume(colliders.at(ci)->def, colliders.at(ci)->scale);
    glm::mat3 sum(0.0f);
    for (const std::uint32_t ci : b.solid_children) {
      const ColliderRecord& c = *colliders.at(ci);
      const float share = total > 0.0f ? volume(c.def, c.scale) / total
                                       : 1.0f / static_cast<float>(b.solid_children.size());
      const float m = mass * share;
      btVector3 local;
      c.shape->calculateLocalInertia(m, local);
      const glm::mat3 rot = glm::mat3_cast(c.def.rotation);
      const glm::mat3 diag(glm::vec3(local.x(), 0.0f, 0.0f), glm::vec3(0.0f, local.y(), 0.0f),
                           glm::vec3(0.0f, 0.0f, local.z()));
      const glm::vec3 d = c.def.offset * c.scale;
      sum += rot * diag * glm::transpose(rot) + m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    }
    return {sum[0][0], sum[1][1], sum[2][2]};
  }

  // ---- Membership in the world ------------------------------------------------------------------

  void remove_from_world(BodyRecord& b) {
    if (!b.in_world) return;
    world->removeRigidBody(b.rb.get());
    for (const std::uint32_t ci : b.colliders) {
      ColliderRecord& c = *colliders.at(ci);
      if (c.trigger != nullptr) world->removeCollisionObject(c.trigger.get());
    }
    b.in_world = false;
  }

  // Rebuilds the shapes and mass of a body from its colliders and type and puts it back into the
  // world when enabled. The world recomputes its contacts in the next step; the step-to-step
  // comparison keeps pairs that still touch free of exit and enter events.
  void rebuild(std::uint32_t body_index) {
    BodyRecord& b = *bodies.at(body_index);
    remove_from_world(b);
    b.rb->setCollisionShape(b.empty.get());
    b.compound.reset();
    b.solid_children.clear();

    std::uint16_t group = 0;
    std::uint16_t mask = 0;
    for (const std::uint32_t ci : b.colliders) {
      ColliderRecord& c = *colliders.at(ci);
      c.trigger.reset();
      c.shape.reset();
      c.mesh_data.reset();
      if (!c.enabled) continue;
      c.shape = make_shape(c, b.type);
      if (c.def.is_trigger) {
        c.trigger = std::make_unique<btCollisionObject>();
        c.trigger->setCollisionShape(c.shape.get());
        c.trigger->setUserIndex(static_cast<int>(body_index));
        c.trigger->setUserIndex2(static_cast<int>(ci));
        c.trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     (b.type == BodyType3D::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                                   : btCollisionObject::CF_KINEMATIC_OBJECT));
        c.trigger->forceActivationState(DISABLE_DEACTIVATION);
      } else {
        b.solid_children.push_back(ci);
        group = static_cast<std::uint16_t>(group | c.def.category);
        mask = static_cast<std::uint16_t>(mask | c.def.mask);
      }
    }

    btCollisionShape* shape = b.empty.get();
    if (b.solid_children.size() == 1 && is_identity(*colliders.at(b.solid_children.front()))) {
      shape = colliders.at(b.solid_children.front())->shape.get();
    } else if (!b.solid_children.empty()) {
      b.compound = std::make_unique<btCompoundShape>(b.solid_children.size() > 4,
                                                     static_cast<int>(b.solid_children.size()));
      for (const std::uint32_t ci : b.solid_children) {
        ColliderRecord& c = *colliders.at(ci);
        // Contacts with a triangle mesh report the triangle, not the compound child, so a body
        // whose mesh shares the compound could not tell its colliders apart.
        assert((c.def.shape != ColliderShape3D::Mesh || b.type == BodyType3D::Dynamic ||
                b.solid_children.size() == 1) &&
               "a solid mesh on a static or kinematic body must be its only solid collider");
        b.compound->addChildShape(local_transform(c), c.shape.get());
      }
      shape = b.compound.get();
    }
    b.rb->setCollisionShape(shape);

    const bool dynamic = b.type == BodyType3D::Dynamic;
    const float mass = dynamic ? b.mass : 0.0f;
    b.rb->setMassProps(mass, dynamic ? inertia_of(b, mass) : btVector3(0.0f, 0.0f, 0.0f));
    int flags = b.rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.type == BodyType3D::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.type == BodyType3D::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    b.rb->setLinearFactor(dynamic ? factor(b.freeze_position) : btVector3(0.0f, 0.0f, 0.0f));
    b.rb->setAngularFactor(dynamic ? factor(b.freeze_rotation) : btVector3(0.0f, 0.0f, 0.0f));
    b.rb->updateInertiaTensor();
    clamp_to_free_axes(b);
    if (b.type == BodyType3D::Static) {
      b.rb->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
      b.rb->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }

    if (b.continuous && dynamic && !b.solid_children.empty()) {
      btVector3 lo;
      btVector3 hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 half = 0.5f * (hi - lo);
      const float smallest = half[half.minAxis()];
      b.rb->setCcdMotionThreshold(smallest);
      b.rb->setCcdSweptSphereRadius(0.9f * smallest);
    } else {
      b.rb->setCcdMotionThreshold(0.0f);
    }

    if (!b.enabled) return;
    const int filter_group = b.solid_children.empty() ? 0 : group;
    world->addRigidBody(b.rb.get(), filter_group, mask);
    for (const std::uint32_t ci : b.colliders) {
      ColliderRecord& c = *colliders.at(ci);
      if (c.trigger != nullptr) world->addCollisionObject(c.trigger.get(), c.def.category, c.def.mask);
    }
    b.in_world = true;
    refresh_gravity(b);
    refresh_activation(b);
    sync_triggers(b, b.rb->getWorldTransform());
  }

  void refresh_gravity(BodyRecord& b) const {
    if (b.use_gravity) {
      b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.rb->setGravity(world->getGravity());
    } else {
      b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
  }

  static void refresh_activation(BodyRecord& b) {
    switch (b.type) {
      case BodyType3D::Static: b.rb->forceActivationState(ISLAND_SLEEPING); break;
      case BodyType3D::Kinematic: b.rb->forceActivationState(DISABLE_DEACTIVATION); break;
      case BodyType3D::Dynamic:
        b.rb->forceActivationState(b.allow_sleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        b.rb->setDeactivationTime(0.0f);
        break;
    }
  }

  // Bullet's factors only filter what is added to the velocity: drop what a frozen axis already has.
  static void clamp_to_free_axes(BodyRecord& b) {
    if (b.type != BodyType3D::Dynamic) return;
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() * factor(b.freeze_position));
    b.rb->setAngularVelocity(b.rb->getAngularVelocity() * factor(b.freeze_rotation));
  }

  static void wake(BodyRecord& b) {
    if (b.type == BodyType3D::Dynamic) b.rb->activate(true);
  }

  void sync_triggers(BodyRecord& b, const btTransform& body_pose) {
    for (const std::uint32_t ci : b.colliders) {
      ColliderRecord& c = *colliders.at(ci);
      if (c.trigger == nullptr) continue;
      c.trigger->setWorldTransform(body_pose * local_transform(c));
      if (b.in_world) world->updateSingleAabb(c.trigger.get());
    }
  }

  void teleport(BodyRecord& b, const btTransform& pose) {
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->updateInertiaTensor();
    b.has_target = false;
    if (b.in_world) world->updateSingleAabb(b.rb.get());
    sync_triggers(b, pose);
    wake(b);
  }

  // ---- Contacts ----------------------------------------------------------------------------------

  // The collider behind a collision object, given the compound child index Bullet reported.
  std::optional<ContactSide3D> side_of(const btCollisionObject* o, int child) const {
    if (o->getUserIndex() < 0) return std::nullopt;
    const auto bi = static_cast<std::uint32_t>(o->getUserIndex());
    const BodyRecord* b = bodies.at(bi);
    if (b == nullptr) return std::nullopt;
    std::uint32_t ci = 0;
    if (o->getUserIndex2() >= 0) {
      ci = static_cast<std::uint32_t>(o->getUserIndex2());
    } else if (b->solid_children.empty()) {
      return std::nullopt;
    } else if (b->solid_children.size() > 1) {
      if (child < 0 || static_cast<std::size_t>(child) >= b->solid_children.size()) return std::nullopt;
      ci = b->solid_children[static_cast<std::size_t>(child)];
    } else {
      ci = b->solid_children.front();
    }
    const ColliderRecord& c = *colliders.at(ci);
    return ContactSide3D{BodyHandle3D{bi, bodies.generation(bi)}, ColliderHandle3D{ci, colliders.generation(ci)},
                         b->key, c.def.key, c.def.is_trigger};
  }

  glm::vec3 velocity_at(BodyHandle3D body, glm::vec3 point) const {
    const BodyRecord* b = get(body);
    if (b == nullptr) return glm::vec3(0.0f);
    const glm::vec3 arm = point - to_glm(b->rb->getWorldTransform().getOrigin());
    return b->step_velocity + glm::cross(b->step_angular_velocity, arm);
  }

  std::vector<Touch> collect_touches() const {
    std::vector<Touch> found;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      const btManifoldPoint* first = nullptr;
      Touch t;
      btVector3 normal_on_1(0.0f, 0.0f, 0.0f);
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.getDistance() > touch_distance) continue;
        if (first == nullptr) first = &pt;
        t.point_sum += 0.5f * to_glm(pt.getPositionWorldOnA() + pt.getPositionWorldOnB());
        t.impulse += pt.getAppliedImpulse();
        normal_on_1 += pt.m_normalWorldOnB;
        ++t.points;
      }
      if (first == nullptr) continue;
      const auto s0 = side_of(m->getBody0(), first->m_index0);
      const auto s1 = side_of(m->getBody1(), first->m_index1);
      if (!s0 || !s1) continue;
      const std::uint64_t id0 = pack_id(s0->collider.index, s0->collider.generation);
      const std::uint64_t id1 = pack_id(s1->collider.index, s1->collider.generation);
      t.trigger = s0->is_trigger || s1->is_trigger;
      // Normal from side 0 towards side 1; Bullet's points from body 1 towards body 0.
      glm::vec3 n = -to_glm(normal_on_1);
      bool zero_first = id0 < id1;
      if (t.trigger && s0->is_trigger != s1->is_trigger) zero_first = s0->is_trigger;
      t.a = zero_first ? *s0 : *s1;
      t.b = zero_first ? *s1 : *s0;
      if (!zero_first) n = -n;
      t.normal = glm::length(n) > 0.0f ? glm::normalize(n) : n;
      t.key = PairKey{std::min(id0, id1), std::max(id0, id1)};
      found.push_back(t);
    }
    std::sort(found.begin(), found.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    // Merge the manifolds of one collider pair (a mesh against several parts, say).
    std::vector<Touch> merged;
    for (const Touch& t : found) {
      if (!merged.empty() && merged.back().key == t.key) {
        Touch& m = merged.back();
        m.point_sum += t.point_sum;
        m.points += t.points;
        m.impulse += t.impulse;
        m.normal = glm::length(m.normal + t.normal) > 0.0f ? glm::normalize(m.normal + t.normal) : m.normal;
      } else {
        merged.push_back(t);
      }
    }
    for (Touch& t : merged) {
      const glm::vec3 point = t.point_sum / static_cast<float>(t.points);
      t.relative_velocity = velocity_at(t.b.body, point) - velocity_at(t.a.body, point);
    }
    return merged;
  }

  static ContactEvent3D enter(const Touch& t) {
    ContactEvent3D e;
    e.kind = t.trigger ? ContactKind3D::TriggerEnter : ContactKind3D::CollisionEnter;
    e.a = t.a;
    e.b = t.b;
    e.point = t.point_sum / static_cast<float>(t.points);
    e.normal = t.normal;
    e.impulse = t.trigger ? 0.0f : t.impulse;
    e.relative_velocity = t.relative_velocity;
    return e;
  }

  static ContactEvent3D exit(const Touch& t) {
    ContactEvent3D e;
    e.kind = t.trigger ? ContactKind3D::TriggerExit : ContactKind3D::CollisionExit;
    e.a = t.a;
    e.b = t.b;
    return e;
  }

  void diff_touches(std::vector<Touch> now) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < touching.size() || j < now.size()) {
      if (j == now.size() || (i < touching.size() && touching[i].key < now[j].key)) {
        events.push_back(exit(touching[i++]));
      } else if (i == touching.size() || now[j].key < touching[i].key) {
        events.push_back(enter(now[j++]));
      } else {
        if (touching[i].trigger != now[j].trigger) {
          events.push_back(exit(touching[i]));
          events.push_back(enter(now[j]));
        }
        ++i;
        ++j;
      }
    }
    touching = std::move(now);
  }

  // Moves the kinematic bodies to this step's pose and records every body's starting velocity.
  void prepare_step(float dt) {
    bodies.for_each([&](std::uint32_t, std::uint32_t, BodyRecord& b) {
      if (!b.in_world) return;
      btRigidBody& body = *b.rb;
      if (b.type == BodyType3D::Kinematic) {
        const btTransform& now = body.getWorldTransform();
        btTransform next = now;
        if (b.has_target) {
          next = b.target;
          b.has_target = false;
        } else if (b.kinematic_velocity != glm::vec3(0.0f) || b.kinematic_angular_velocity != glm::vec3(0.0f)) {
          btTransformUtil::integrateTransform(now, to_bt(b.kinematic_velocity), to_bt(b.kinematic_angular_velocity),
                                              dt, next);
        }
        btVector3 linear;
        btVector3 angular;
        btTransformUtil::calculateVelocity(now, next, dt, linear, angular);
        b.step_velocity = to_glm(linear);
        b.step_angular_velocity = to_glm(angular);
        body.setWorldTransform(next);
        sync_triggers(b, next);
      } else {
        b.step_velocity = to_glm(body.getLinearVelocity());
        b.step_angular_velocity = to_glm(body.getAngularVelocity());
        if (b.type == BodyType3D::Dynamic) sync_triggers(b, body.getWorldTransform());
      }
    });
  }

  PairFilter filter;  // before the pair cache that points to it
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  float touch_distance;
  SlotTable<BodyRecord> bodies;
  SlotTable<ColliderRecord> colliders;
  std::vector<Touch> touching;  // sorted by key, as of the last step
  std::vector<ContactEvent3D> events;
};

// ---- World -------------------------------------------------------------------------------------

PhysicsWorld3D::PhysicsWorld3D(const WorldDef3D& def) : impl_(std::make_unique<Impl>(def)) {}
PhysicsWorld3D::~PhysicsWorld3D() = default;
PhysicsWorld3D::PhysicsWorld3D(PhysicsWorld3D&&) noexcept = default;
PhysicsWorld3D& PhysicsWorld3D::operator=(PhysicsWorld3D&&) noexcept = default;

std::span<const ContactEvent3D> PhysicsWorld3D::step(float dt) {
  assert(dt > 0.0f && std::isfinite(dt) && "step needs a positive time");
  Impl& w = *impl_;
  w.events.clear();
  w.prepare_step(dt);
  w.world->stepSimulation(dt, 0);
  w.diff_touches(w.collect_touches());
  return w.events;
}

void PhysicsWorld3D::set_gravity(glm::vec3 g) {
  assert(finite(g) && "gravity must be finite");
  impl_->world->setGravity(to_bt(g));
  impl_->bodies.for_each([&](std::uint32_t, std::uint32_t, Impl::BodyRecord& b) {
    impl_->refresh_gravity(b);
    Impl::wake(b);
  });
}

glm::vec3 PhysicsWorld3D::gravity() const { return to_glm(impl_->world->getGravity()); }

// ---- Bodies ------------------------------------------------------------------------------------

BodyHandle3D PhysicsWorld3D::create_body(const BodyDef3D& def) {
  assert(finite(def.position) && unit(def.rotation) && finite(def.linear_velocity) && finite(def.angular_velocity) &&
         "body state must be finite with a unit rotation");
  assert(def.mass > 0.0f && def.friction >= 0.0f && def.rolling_friction >= 0.0f && def.restitution >= 0.0f &&
         def.linear_damping >= 0.0f && def.angular_damping >= 0.0f && "body parameters out of range");
  Impl& w = *impl_;
  const auto [index, generation] = w.bodies.insert({});
  Impl::BodyRecord& b = *w.bodies.at(index);
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.empty.get());
  info.m_startWorldTransform = to_bt(def.position, def.rotation);
  info.m_linearDamping = def.linear_damping;
  info.m_angularDamping = def.angular_damping;
  info.m_friction = def.friction;
  info.m_rollingFriction = def.rolling_friction;
  info.m_restitution = def.restitution;
  info.m_linearSleepingThreshold = 0.05f;
  info.m_angularSleepingThreshold = 0.05f;
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(static_cast<int>(index));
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
  w.rebuild(index);
  const BodyHandle3D handle{index, generation};
  set_linear_velocity(handle, def.linear_velocity);
  set_angular_velocity(handle, def.angular_velocity);
  return handle;
}

void PhysicsWorld3D::destroy_body(BodyHandle3D body) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.get(body);
  if (b == nullptr) return;
  w.remove_from_world(*b);
  b->rb.reset();
  for (const std::uint32_t ci : b->colliders) w.colliders.erase(ci);
  w.bodies.erase(body.index);
}

bool PhysicsWorld3D::is_valid(BodyHandle3D body) const { return impl_->get(body) != nullptr; }
std::size_t PhysicsWorld3D::body_count() const { return impl_->bodies.size(); }

std::uint64_t PhysicsWorld3D::key(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr ? b->key : 0;
}

glm::vec3 PhysicsWorld3D::position(BodyHandle3D body) const {
  const btRigidBody* r = impl_->rb(body);
  return r != nullptr ? to_glm(r->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld3D::rotation(BodyHandle3D body) const {
  const btRigidBody* r = impl_->rb(body);
  return r != nullptr ? to_glm(r->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld3D::set_transform(BodyHandle3D body, glm::vec3 p, glm::quat q) {
  assert(finite(p) && unit(q) && "transform must be finite with a unit rotation");
  if (Impl::BodyRecord* b = impl_->get(body)) impl_->teleport(*b, to_bt(p, q));
}

void PhysicsWorld3D::set_position(BodyHandle3D body, glm::vec3 p) { set_transform(body, p, rotation(body)); }
void PhysicsWorld3D::set_rotation(BodyHandle3D body, glm::quat q) { set_transform(body, position(body), q); }

glm::vec3 PhysicsWorld3D::linear_velocity(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return glm::vec3(0.0f);
  return b->type == BodyType3D::Kinematic ? b->kinematic_velocity : to_glm(b->rb->getLinearVelocity());
}

glm::vec3 PhysicsWorld3D::angular_velocity(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr) return glm::vec3(0.0f);
  return b->type == BodyType3D::Kinematic ? b->kinematic_angular_velocity : to_glm(b->rb->getAngularVelocity());
}

void PhysicsWorld3D::set_linear_velocity(BodyHandle3D body, glm::vec3 v) {
  assert(finite(v) && "velocity must be finite");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->type == BodyType3D::Static) return;
  if (b->type == BodyType3D::Kinematic) b->kinematic_velocity = v;
  b->rb->setLinearVelocity(to_bt(v));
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
  if (t == BodyType3D::Kinematic) {
    b->kinematic_velocity = before == BodyType3D::Dynamic ? to_glm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
    b->kinematic_angular_velocity =
        before == BodyType3D::Dynamic ? to_glm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
  }
  if (t == BodyType3D::Dynamic && before == BodyType3D::Kinematic) {
    b->rb->setLinearVelocity(to_bt(b->kinematic_velocity));
    b->rb->setAngularVelocity(to_bt(b->kinematic_angular_velocity));
  }
  // A kinematic pose read back after the change must not imply motion.
  b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
  impl_->rebuild(body.index);
}

float PhysicsWorld3D::mass(BodyHandle3D body) const {
  const Impl::BodyRecord* b = impl_->get(body);
  return b != nullptr && b->type == BodyType3D::Dynamic ? b->mass : 0.0f;
}

void PhysicsWorld3D::set_mass(BodyHandle3D body, float kg) {
  assert(kg > 0.0f && std::isfinite(kg) && "mass must be positive");
  Impl::BodyRecord* b = impl_->get(body);
  if (b == nullptr || b->mass == kg) return;
  b->mass = kg;
  if (b->type != BodyType3D::Dynamic) return;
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
  if (b == nullptr || b->use_gravity == on) return;
  b->use_gravity = on;
  impl_->refresh_gravity(*b);
  Impl::wake(*b);
}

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
    impl_->rebuild(body.index);
  } else {
    impl_->remove_from_world(*b);
  }
}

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
  Impl& w = *impl_;
  if (w.get(body) == nullptr) return {};
  Impl::ColliderRecord record;
  record.def = def;
  record.body = body;
  const auto [index, generation] = w.colliders.insert(std::move(record));
  w.get(body)->colliders.push_back(index);
  w.rebuild(body.index);
  return {index, generation};
}

void PhysicsWorld3D::remove_collider(ColliderHandle3D collider) {
  Impl& w = *impl_;
  Impl::ColliderRecord* c = w.get(collider);
  if (c == nullptr) return;
  Impl::BodyRecord& b = *w.get(c->body);
  w.remove_from_world(b);
  std::erase(b.colliders, collider.index);
  w.rebuild(c->body.index);  // the removed collider's shape is no longer referenced after this
  w.colliders.erase(collider.index);
}

bool PhysicsWorld3D::is_valid(ColliderHandle3D collider) const { return impl_->get(collider) != nullptr; }

BodyHandle3D PhysicsWorld3D::body_of(ColliderHandle3D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->body : BodyHandle3D{};
}

std::uint64_t PhysicsWorld3D::key(ColliderHandle3D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->def.key : 0;
}

bool PhysicsWorld3D::collider_enabled(ColliderHandle3D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr && c->enabled;
}

void PhysicsWorld3D::set_collider_enabled(ColliderHandle3D collider, bool on) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->enabled == on) return;
  c->enabled = on;
  impl_->rebuild(c->body.index);
}

bool PhysicsWorld3D::collider_is_trigger(ColliderHandle3D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr && c->def.is_trigger;
}

void PhysicsWorld3D::set_collider_trigger(ColliderHandle3D collider, bool is_trigger) {
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->def.is_trigger == is_trigger) return;
  c->def.is_trigger = is_trigger;
  impl_->rebuild(c->body.index);
}

void PhysicsWorld3D::set_collider_scale(ColliderHandle3D collider, float scale) {
  assert(scale > 0.0f && std::isfinite(scale) && "collider scale must be positive");
  Impl::ColliderRecord* c = impl_->get(collider);
  if (c == nullptr || c->scale == scale) return;
  c->scale = scale;
  impl_->rebuild(c->body.index);
}

float PhysicsWorld3D::collider_scale(ColliderHandle3D collider) const {
  const Impl::ColliderRecord* c = impl_->get(collider);
  return c != nullptr ? c->scale : 0.0f;
}

// ---- Queries -------------------------------------------------------------------------------------

namespace {

// Records every hit; the ray is never shortened so hits behind the first are found too.
class RayCollector final : public btCollisionWorld::RayResultCallback {
public:
  explicit RayCollector(const RayQuery3D& query) : query_(query) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((proxy->m_collisionFilterGroup & query_.mask) == 0) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() < 0) return false;
    return query_.include_triggers || o->getUserIndex2() < 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    Raw raw;
    raw.object = r.m_collisionObject;
    raw.child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    raw.fraction = r.m_hitFraction;
    raw.normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back(raw);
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
  if (length <= 1e-6f || max_distance <= 0.0f) return out;
  const glm::vec3 unit_dir = direction / length;
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + unit_dir * max_distance);
  RayCollector collector(query);
  impl_->world->rayTest(from, to, collector);
  for (const RayCollector::Raw& raw : collector.hits) {
    const auto side = impl_->side_of(raw.object, raw.child);
    if (!side) continue;
    const float distance = raw.fraction * max_distance;
    const auto same = [&](const RayHit3D& h) { return h.collider == side->collider; };
    auto it = std::find_if(out.begin(), out.end(), same);
    if (it != out.end() && it->distance <= distance) continue;
    if (it == out.end()) it = out.insert(out.end(), RayHit3D{});
    *it = RayHit3D{side->body,   side->collider, side->body_key, side->collider_key, side->is_trigger,
                   origin + unit_dir * distance, glm::normalize(to_glm(raw.normal)), distance};
  }
  std::sort(out.begin(), out.end(), [](const RayHit3D& x, const RayHit3D& y) { return x.distance < y.distance; });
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
