#pragma once
#ifndef QB_INTERNALS_PHYSICS3D
#error \
    "platform/physics3d/detail/WorldImpl3D.h is private to platform/physics3d: use Physics3D and its components"
#endif
// The inside of PhysicsWorld3D, shared by its sources: the records behind the handles, the solver
// objects, and the conversions to and from the solver's types. PhysicsWorld3D.cpp has the public
// front end, PhysicsShapes3D.cpp the shapes and the bodies' membership in the solver's world,
// PhysicsContacts3D.cpp the touching pairs and their events.
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/SlotTable.h"
#include "platform/physics/detail/WorldRecords.h"
#include "platform/physics3d/PhysicsWorld3D.h"

namespace qb::platform {
namespace physics3d_detail {
inline btVector3 to_bt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat to_glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform to_bt(glm::vec3 p, glm::quat q) {
  return btTransform(to_bt(q), to_bt(p));
}

inline bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(glm::quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}
inline bool unit(glm::quat q) {
  return finite(q) && std::abs(glm::length(q) - 1.0f) < 1e-3f;
}

inline btVector3 factor(glm::bvec3 frozen) {
  return {frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f};
}

inline bool valid_def(const ColliderDef3D& d) {
  if (!finite(d.offset) || !unit(d.rotation)) return false;
  switch (d.shape) {
    case ColliderShape3D::Box:
      return finite(d.size) && d.size.x > 0.0f && d.size.y > 0.0f && d.size.z > 0.0f;
    case ColliderShape3D::Sphere:
      return std::isfinite(d.radius) && d.radius > 0.0f;
    case ColliderShape3D::Capsule:
    case ColliderShape3D::Cylinder:
      return std::isfinite(d.radius) && std::isfinite(d.height) && d.radius > 0.0f && d.height > 0.0f;
    case ColliderShape3D::Mesh:
      return d.vertices.size() >= 3 && !d.indices.empty() && d.indices.size() % 3 == 0 &&
             std::all_of(d.indices.begin(), d.indices.end(),
                         [&](std::uint32_t i) { return i < d.vertices.size(); }) &&
             std::all_of(d.vertices.begin(), d.vertices.end(), [](glm::vec3 v) { return finite(v); });
  }
  return false;
}

// Volume of the shape as defined, used to share a compound body's mass among its parts.
inline float volume(const ColliderDef3D& d, float scale) {
  constexpr float pi = std::numbers::pi_v<float>;
  const float r = d.radius * scale;
  const float h = d.height * scale;
  switch (d.shape) {
    case ColliderShape3D::Box:
      return d.size.x * d.size.y * d.size.z * scale * scale * scale;
    case ColliderShape3D::Sphere:
      return 4.0f / 3.0f * pi * r * r * r;
    case ColliderShape3D::Capsule:
      return pi * r * r * std::max(0.0f, h - 2.0f * r) + 4.0f / 3.0f * pi * r * r * r;
    case ColliderShape3D::Cylinder:
      return pi * r * r * h;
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

struct ColliderRecord3D : physics_detail::ColliderRecordBase<ColliderDef3D, BodyHandle3D> {
  // Triangle data a mesh shape points into (scaled); kept alive with the shape.
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_data;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> trigger;  // the trigger's own object; null for solids
};

struct BodyRecord3D : physics_detail::BodyRecordBase {
  // Shapes are declared before the body so the body goes first.
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  BodyType3D type = BodyType3D::Static;
  float mass = 1.0f;
  bool use_gravity = true;
  bool allow_sleep = true;
  bool continuous = false;
  bool enabled = true;
  bool in_world = false;
  glm::bvec3 freeze_position{false};
  glm::bvec3 freeze_rotation{false};
  std::vector<std::uint32_t> solid_children;  // enabled solids, in compound child order
  // Kinematic motion: the velocity it keeps and a one-step target.
  glm::vec3 kinematic_velocity{0.0f};
  glm::vec3 kinematic_angular_velocity{0.0f};
  bool has_target = false;
  btTransform target = btTransform::getIdentity();
  // Velocities at the start of the current step, for the events' relative velocity.
  glm::vec3 step_velocity{0.0f};
  glm::vec3 step_angular_velocity{0.0f};
};

struct WorldImpl3D
    : physics_detail::WorldRecords<BodyRecord3D, ColliderRecord3D, BodyHandle3D, ColliderHandle3D> {
  using BodyRecord = BodyRecord3D;
  using ColliderRecord = ColliderRecord3D;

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

  explicit WorldImpl3D(const WorldDef3D& def)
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

  // The bodies and the triggers leave the solver's world before it goes; the records, which own
  // them, go after it.
  ~WorldImpl3D() {
    bodies.for_each([&](std::uint32_t, std::uint32_t, BodyRecord& b) { remove_from_world(b); });
  }
  WorldImpl3D(const WorldImpl3D&) = delete;
  WorldImpl3D& operator=(const WorldImpl3D&) = delete;

  btRigidBody* rb(BodyHandle3D h) const {
    const BodyRecord* b = get(h);
    return b != nullptr ? b->rb.get() : nullptr;
  }

  // ---- Shapes ----------------------------------------------------------------------------------
  static std::unique_ptr<btCollisionShape> make_shape(ColliderRecord& c, BodyType3D body_type);
  static btTransform local_transform(const ColliderRecord& c);
  static bool is_identity(const ColliderRecord& c);
  btVector3 inertia_of(const BodyRecord& b, float mass) const;

  // ---- Membership in the world ------------------------------------------------------------------
  void remove_from_world(BodyRecord& b);
  void rebuild(std::uint32_t body_index);
  void refresh_gravity(BodyRecord& b) const;
  static void refresh_activation(BodyRecord& b);
  static void clamp_to_free_axes(BodyRecord& b);
  static void wake(BodyRecord& b);
  void sync_triggers(BodyRecord& b, const btTransform& body_pose);
  void teleport(BodyRecord& b, const btTransform& pose);

  // ---- Contacts ----------------------------------------------------------------------------------
  std::optional<ContactSide3D> side_of(const btCollisionObject* o, int child) const;
  glm::vec3 velocity_at(BodyHandle3D body, glm::vec3 point) const;
  std::vector<Touch> collect_touches() const;
  static ContactEvent3D enter(const Touch& t);
  static ContactEvent3D exit(const Touch& t);
  void diff_touches(std::vector<Touch> now);
  void prepare_step(float dt);
  void advance(float dt);  // one step of the solver, then this step's events

  PairFilter filter;  // before the pair cache that points to it
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  float touch_distance;
  std::vector<Touch> touching;  // sorted by key, as of the last step
  std::vector<ContactEvent3D> events;
};

}  // namespace physics3d_detail

using namespace physics3d_detail;

}  // namespace qb::platform
