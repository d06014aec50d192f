/*
 * Turns Bullet's contact manifolds into enter and exit events between colliders. collect_touches
 * reduces the manifolds to one Touch per collider pair, sorted by key, and diff_touches compares
 * that list with the one kept in touching from the time before. prepare_step belongs ahead of the
 * simulation step: it poses the kinematic bodies and stores the velocities that velocity_at later
 * reads, because a collision changes the bodies' own velocities.
 */
#include "platform/physics3d/detail/WorldImpl3D.h"

namespace qb::platform {

// The collider behind a collision object, given the compound child index Bullet reported.
std::optional<ContactSide3D> WorldImpl3D::side_of(const btCollisionObject* o, int child) const {
  // The user index is the body's slot; a negative one marks an object that stands for no body
  // here.
  if (o->getUserIndex() < 0) return std::nullopt;
  const auto bi = static_cast<std::uint32_t>(o->getUserIndex());
  const BodyRecord* b = bodies.at(bi);
  if (b == nullptr) return std::nullopt;
  std::uint32_t ci = 0;
  // A second index names the collider directly. Without it the object carries the body's solid
  // colliders, and the child index is needed only when there are several of them.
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
  return ContactSide3D{BodyHandle3D{bi, bodies.generation(bi)},
                       ColliderHandle3D{ci, colliders.generation(ci)}, b->key, c.def.key, c.def.is_trigger};
}

// Uses v + w x r with the velocities stored before the step. A spin of (0, 0, 2) and an arm of (1,
// 0, 0) add (0, 2, 0). A handle that no longer resolves counts as standing still.
glm::vec3 WorldImpl3D::velocity_at(BodyHandle3D body, glm::vec3 point) const {
  const BodyRecord* b = get(body);
  if (b == nullptr) return glm::vec3(0.0f);
  const glm::vec3 arm = point - to_glm(b->rb->getWorldTransform().getOrigin());
  return b->step_velocity + glm::cross(b->step_angular_velocity, arm);
}

std::vector<Touch> WorldImpl3D::collect_touches() const {
  std::vector<Touch> found;
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btManifoldPoint* first = nullptr;
    Touch t;
    btVector3 normal_on_1(0.0f, 0.0f, 0.0f);
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet also keeps points whose surfaces are still slightly apart; only those within
      // touch_distance count.
      if (pt.getDistance() > touch_distance) continue;
      if (first == nullptr) first = &pt;
      // Midpoints are summed and divided by the point count later, so merging manifolds still
      // weighs every point equally.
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
    // When exactly one side is a trigger it becomes side a, whatever the ids. With trigger id 9
    // and solid id 4, a is the trigger while the key stays {4, 9}.
    if (t.trigger && s0->is_trigger != s1->is_trigger) zero_first = s0->is_trigger;
    t.a = zero_first ? *s0 : *s1;
    t.b = zero_first ? *s1 : *s0;
    if (!zero_first) n = -n;
    t.normal = glm::length(n) > 0.0f ? glm::normalize(n) : n;
    t.key = PairKey{std::min(id0, id1), std::max(id0, id1)};
    found.push_back(t);
  }
  // Sorting puts equal keys next to each other for the merge and gives diff_touches the order it
  // relies on.
  std::sort(found.begin(), found.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  // Merge the manifolds of one collider pair (a mesh against several parts, say).
  std::vector<Touch> merged;
  for (const Touch& t : found) {
    if (!merged.empty() && merged.back().key == t.key) {
      Touch& m = merged.back();
      m.point_sum += t.point_sum;
      m.points += t.points;
      m.impulse += t.impulse;
      // Sides are chosen alike for every manifold of a pair, so the normals can be added. Opposite
      // ones cancel to zero, which cannot be normalized, and the earlier normal is kept.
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

ContactEvent3D WorldImpl3D::enter(const Touch& t) {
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

// The surfaces have parted, so point, normal, impulse and velocity keep their defaults.
ContactEvent3D WorldImpl3D::exit(const Touch& t) {
  ContactEvent3D e;
  e.kind = t.trigger ? ContactKind3D::TriggerExit : ContactKind3D::CollisionExit;
  e.a = t.a;
  e.b = t.b;
  return e;
}

// Walks both lists in step, which needs each sorted by key without duplicates. From keys {1, 3} to
// {2, 3} it emits exit 1 and enter 2, and 3 stays silent.
void WorldImpl3D::diff_touches(std::vector<Touch> now) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < touching.size() || j < now.size()) {
    if (j == now.size() || (i < touching.size() && touching[i].key < now[j].key)) {
      events.push_back(exit(touching[i++]));
    } else if (i == touching.size() || now[j].key < touching[i].key) {
      events.push_back(enter(now[j++]));
    } else {
      // A pair that turned from solid to trigger or back ends as its old kind and begins as its
      // new one, so enters and exits stay matched.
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
void WorldImpl3D::prepare_step(float dt) {
  bodies.for_each([&](std::uint32_t, std::uint32_t, BodyRecord& b) {
    if (!b.in_world) return;
    btRigidBody& body = *b.rb;
    if (b.type == BodyType3D::Kinematic) {
      const btTransform& now = body.getWorldTransform();
      btTransform next = now;
      if (b.has_target) {
        next = b.target;
        // A target serves one step; without a new one the body moves by its set velocities or
        // stays put.
        b.has_target = false;
      } else if (b.kinematic_velocity != glm::vec3(0.0f) || b.kinematic_angular_velocity != glm::vec3(0.0f)) {
        btTransformUtil::integrateTransform(now, to_bt(b.kinematic_velocity),
                                            to_bt(b.kinematic_angular_velocity), dt, next);
      }
      btVector3 linear;
      btVector3 angular;
      // The velocity comes from the actual change of pose, so a body moved by its transform also
      // has one: 0.1 in 0.02 s is 5. dt must not be zero.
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

}  // namespace qb::platform
