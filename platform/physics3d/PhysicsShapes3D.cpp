/*
 * Turns collider definitions into Bullet shapes and keeps each body's rigid body, trigger objects,
 * mass and world membership in line with its records. The work centres on rebuild, which takes the
 * body out of the world, makes new shapes through make_shape, joins the solids into one shape,
 * derives mass and inertia, and adds the body back if it is enabled. Solids share the rigid body,
 * while each enabled trigger is a collision object of its own that sync_triggers must place.
 * Bullet holds raw pointers to shapes and objects, so they leave the world before they are freed.
 */
#include "platform/physics3d/detail/WorldImpl3D.h"

namespace qb::platform {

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

// Scale is multiplied into the dimensions here, so the Bullet shape itself stays unscaled. The
// record is not const because a triangle mesh stores its buffers in it, and it must outlive the
// returned shape.
std::unique_ptr<btCollisionShape> WorldImpl3D::make_shape(ColliderRecord& c, BodyType3D body_type) {
  const ColliderDef3D& d = c.def;
  const float s = c.scale;
  const float r = d.radius * s;
  const float h = d.height * s;
  switch (d.shape) {
    case ColliderShape3D::Box: {
      // Bullet takes half extents: a size of 1 at scale 2 gives a half extent of 1.
      const btVector3 half = to_bt(0.5f * d.size * s);
      auto box = std::make_unique<btBoxShape>(half);
      // The default margin would round off most of a small box; keep it a fraction of the box.
      box->setMargin(std::min(box->getMargin(), 0.2f * half[half.minAxis()]));
      return box;
    }
    case ColliderShape3D::Sphere:
      return std::make_unique<btSphereShape>(r);
    case ColliderShape3D::Capsule: {
      // Bullet measures a capsule between the centres of its caps, the definition from tip to tip:
      // radius 0.5 and height 2 leave a straight part of 1. A height below two radii clamps to 0,
      // which leaves a sphere.
      const float straight = std::max(0.0f, h - 2.0f * r);
      switch (d.axis) {
        case Axis3D::X:
          return std::make_unique<btCapsuleShapeX>(r, straight);
        case Axis3D::Y:
          return std::make_unique<btCapsuleShape>(r, straight);
        case Axis3D::Z:
          return std::make_unique<btCapsuleShapeZ>(r, straight);
      }
      break;
    }
    case ColliderShape3D::Cylinder: {
      std::unique_ptr<btCylinderShape> cylinder;
      switch (d.axis) {
        case Axis3D::X:
          // The half height goes into the component of the long axis and the radius into the other
          // two; the class chosen must match that axis.
          cylinder = std::make_unique<btCylinderShapeX>(btVector3(0.5f * h, r, r));
          break;
        case Axis3D::Y:
          cylinder = std::make_unique<btCylinderShape>(btVector3(r, 0.5f * h, r));
          break;
        case Axis3D::Z:
          cylinder = std::make_unique<btCylinderShapeZ>(btVector3(r, r, 0.5f * h));
          break;
      }
      cylinder->setMargin(std::min(cylinder->getMargin(), 0.2f * std::min(r, 0.5f * h)));
      return cylinder;
    }
    case ColliderShape3D::Mesh: {
      // Bullet's BVH triangle mesh is meant for bodies that do not move dynamically, so a dynamic
      // body gets the convex hull of the points and the indices go unused.
      if (body_type == BodyType3D::Dynamic) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update for each point; the single recalcLocalAabb
        // below does it after both the points and the margin are set.
        for (const glm::vec3 v : d.vertices) hull->addPoint(to_bt(v * s), false);
        // The margin is a skin around the points, not inside them: keep it thin.
        hull->setMargin(0.01f);
        hull->recalcLocalAabb();
        return hull;
      }
      // The Bullet mesh array only points into these two vectors. They must be filled before it is
      // made and must not be resized or freed while the shape lives.
      c.mesh_vertices.clear();
      for (const glm::vec3 v : d.vertices)
        c.mesh_vertices.insert(c.mesh_vertices.end(), {v.x * s, v.y * s, v.z * s});
      c.mesh_indices.assign(d.indices.begin(), d.indices.end());
      // Three indices make one triangle, so 36 indices give 12 triangles. The strides are the
      // bytes from one triangle or vertex to the next.
      c.mesh_data = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(c.mesh_indices.size() / 3), c.mesh_indices.data(),
          static_cast<int>(3 * sizeof(int)), static_cast<int>(d.vertices.size()), c.mesh_vertices.data(),
          static_cast<int>(3 * sizeof(btScalar)));
      return std::make_unique<btBvhTriangleMeshShape>(c.mesh_data.get(), true);
    }
  }
  // Reached only by a shape value outside the enum, or by a capsule whose axis is outside Axis3D.
  return std::make_unique<btSphereShape>(r);
}

// The offset grows with the collider scale and the rotation does not: offset (0, 1, 0) at scale 2
// becomes (0, 2, 0).
btTransform WorldImpl3D::local_transform(const ColliderRecord& c) {
  return to_bt(c.def.offset * c.scale, c.def.rotation);
}

// The comparison is exact. A tiny offset, or the equivalent quaternion with w = -1, counts as a
// placement of its own and merely costs a compound. Scale needs no test, since a zero offset stays
// zero.
bool WorldImpl3D::is_identity(const ColliderRecord& c) {
  return c.def.offset == glm::vec3(0.0f) && c.def.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Diagonal inertia of the body's solid parts for `mass`, each part weighted by its volume.
btVector3 WorldImpl3D::inertia_of(const BodyRecord& b, float mass) const {
  // Without solids there is no shape to measure. Bullet reads a zero inertia as infinite, so a
  // small value keeps the body able to turn: mass 2 gives 0.2 per axis.
  if (b.solid_children.empty()) return btVector3(0.1f, 0.1f, 0.1f) * mass;
  // No compound means a single solid placed exactly at the body origin, so its own inertia is the
  // body's. rebuild must therefore settle the compound before it calls this.
  if (b.compound == nullptr) {
    btVector3 inertia;
    colliders.at(b.solid_children.front())->shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  float total = 0.0f;
  for (const std::uint32_t ci : b.solid_children)
    total += volume(colliders.at(ci)->def, colliders.at(ci)->scale);
  glm::mat3 sum(0.0f);
  for (const std::uint32_t ci : b.solid_children) {
    const ColliderRecord& c = *colliders.at(ci);
    // Volumes 3 and 1 split a mass of 8 into 6 and 2. If the volumes sum to zero, the parts share
    // the mass equally, which avoids a division by zero.
    const float share =
        total > 0.0f ? volume(c.def, c.scale) / total : 1.0f / static_cast<float>(b.solid_children.size());
    const float m = mass * share;
    btVector3 local;
    c.shape->calculateLocalInertia(m, local);
    const glm::mat3 rot = glm::mat3_cast(c.def.rotation);
    const glm::mat3 diag(glm::vec3(local.x(), 0.0f, 0.0f), glm::vec3(0.0f, local.y(), 0.0f),
                         glm::vec3(0.0f, 0.0f, local.z()));
    const glm::vec3 d = c.def.offset * c.scale;
    // Turns the part's inertia into body axes, then shifts it to the body origin by the parallel
    // axis theorem. A part of mass 2 at offset (1, 0, 0) adds 0 about x and 2 about both y and z.
    sum +=
        rot * diag * glm::transpose(rot) + m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
  }
  // Bullet takes the inertia as one value per body axis, so the off-diagonal terms are dropped.
  return {sum[0][0], sum[1][1], sum[2][2]};
}

// Does nothing when the body is already out, so callers need not check. Triggers are found through
// b.colliders, so this must run before a collider is taken off that list, or its trigger would
// stay in the world.
void WorldImpl3D::remove_from_world(BodyRecord& b) {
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
void WorldImpl3D::rebuild(std::uint32_t body_index) {
  BodyRecord& b = *bodies.at(body_index);
  remove_from_world(b);
  // Moves the rigid body to the empty shape first, so it never points at a freed one. The compound
  // goes next, because it refers to the child shapes released in the loop.
  b.rb->setCollisionShape(b.empty.get());
  b.compound.reset();
  b.solid_children.clear();

  std::uint16_t group = 0;
  std::uint16_t mask = 0;
  for (const std::uint32_t ci : b.colliders) {
    ColliderRecord& c = *colliders.at(ci);
    // Users go before what they use: the trigger points at the shape, and a mesh shape points at
    // the mesh data. A disabled collider stops here with all three null.
    c.trigger.reset();
    c.shape.reset();
    c.mesh_data.reset();
    if (!c.enabled) continue;
    c.shape = make_shape(c, b.type);
    if (c.def.is_trigger) {
      c.trigger = std::make_unique<btCollisionObject>();
      c.trigger->setCollisionShape(c.shape.get());
      // The first user index leads back to the body and the second to the collider. The rigid body
      // carries -1 in the second, which is how ray queries tell the two apart.
      c.trigger->setUserIndex(static_cast<int>(body_index));
      c.trigger->setUserIndex2(static_cast<int>(ci));
      c.trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   (b.type == BodyType3D::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                                 : btCollisionObject::CF_KINEMATIC_OBJECT));
      // Bullet skips a pair when both objects are inactive, so an always active trigger still
      // notices sleeping bodies.
      c.trigger->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b.solid_children.push_back(ci);
      // Bullet filters whole objects, so the body carries the union of its solids: categories
      // 0x0001 and 0x0004 give 0x0005.
      group = static_cast<std::uint16_t>(group | c.def.category);
      mask = static_cast<std::uint16_t>(mask | c.def.mask);
    }
  }

  btCollisionShape* shape = b.empty.get();
  if (b.solid_children.size() == 1 && is_identity(*colliders.at(b.solid_children.front()))) {
    shape = colliders.at(b.solid_children.front())->shape.get();
  } else if (!b.solid_children.empty()) {
    // The first argument asks for a bounding tree over the children, used only above four of them;
    // the second reserves space.
    b.compound = std::make_unique<btCompoundShape>(b.solid_children.size() > 4,
                                                   static_cast<int>(b.solid_children.size()));
    for (const std::uint32_t ci : b.solid_children) {
      ColliderRecord& c = *colliders.at(ci);
      // Contacts with a triangle mesh report the triangle, not the compound child, so a body
      // whose mesh shares the compound could not tell its colliders apart.
      assert((c.def.shape != ColliderShape3D::Mesh || b.type == BodyType3D::Dynamic ||
              b.solid_children.size() == 1) &&
             "a solid mesh on a static or kinematic body must be its only solid collider");
      // Children are added in list order, so compound child i is solid_children[i].
      b.compound->addChildShape(local_transform(c), c.shape.get());
    }
    shape = b.compound.get();
  }
  b.rb->setCollisionShape(shape);

  const bool dynamic = b.type == BodyType3D::Dynamic;
  const float mass = dynamic ? b.mass : 0.0f;
  b.rb->setMassProps(mass, dynamic ? inertia_of(b, mass) : btVector3(0.0f, 0.0f, 0.0f));
  // setMassProps marks a body of zero mass as static, a kinematic one included. The flags are
  // therefore set after it, from the type alone.
  int flags = b.rb->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.type == BodyType3D::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (b.type == BodyType3D::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  b.rb->setLinearFactor(dynamic ? factor(b.freeze_position) : btVector3(0.0f, 0.0f, 0.0f));
  b.rb->setAngularFactor(dynamic ? factor(b.freeze_rotation) : btVector3(0.0f, 0.0f, 0.0f));
  b.rb->updateInertiaTensor();
  clamp_to_free_axes(b);
  // A body that has just turned static would otherwise keep the velocity it had before.
  if (b.type == BodyType3D::Static) {
    b.rb->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    b.rb->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
  }

  // Bullet sweeps a sphere along the path once a step moves the body further than the threshold. A
  // box of 0.2 x 0.4 x 0.4 gets threshold 0.1 and sphere radius 0.09, small enough to stay inside
  // its thinnest side. A threshold of 0 turns the sweep off.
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

  // A disabled body still has its shapes and mass up to date; it just stays out of the world.
  if (!b.enabled) return;
  // With triggers only, group and mask are both 0, so the empty rigid body pairs with nothing yet
  // is still moved by the simulation.
  const int filter_group = b.solid_children.empty() ? 0 : group;
  world->addRigidBody(b.rb.get(), filter_group, mask);
  for (const std::uint32_t ci : b.colliders) {
    ColliderRecord& c = *colliders.at(ci);
    if (c.trigger != nullptr) world->addCollisionObject(c.trigger.get(), c.def.category, c.def.mask);
  }
  // Set before sync_triggers, which refreshes trigger bounds only for a body in the world. Gravity
  // and activation also come after the add, because addRigidBody may change both.
  b.in_world = true;
  refresh_gravity(b);
  refresh_activation(b);
  sync_triggers(b, b.rb->getWorldTransform());
}

// Bullet stores gravity as a force, mass times acceleration, so this must follow a mass change: 2
// kg at -9.81 gives -19.62 N. The flag keeps the world from applying its own gravity to the body.
void WorldImpl3D::refresh_gravity(BodyRecord& b) const {
  if (b.use_gravity) {
    b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(world->getGravity());
  } else {
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(btVector3(0.0f, 0.0f, 0.0f));
  }
}

// The state is forced because the plain setter cannot leave DISABLE_DEACTIVATION, and a kinematic
// body turned dynamic must be able to sleep again.
void WorldImpl3D::refresh_activation(BodyRecord& b) {
  switch (b.type) {
    case BodyType3D::Static:
      b.rb->forceActivationState(ISLAND_SLEEPING);
      break;
    case BodyType3D::Kinematic:
      b.rb->forceActivationState(DISABLE_DEACTIVATION);
      break;
    case BodyType3D::Dynamic:
      b.rb->forceActivationState(b.allow_sleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
      b.rb->setDeactivationTime(0.0f);
      break;
  }
}

// Bullet's factors only filter what is added to the velocity: drop what a frozen axis already has.
void WorldImpl3D::clamp_to_free_axes(BodyRecord& b) {
  if (b.type != BodyType3D::Dynamic) return;
  b.rb->setLinearVelocity(b.rb->getLinearVelocity() * factor(b.freeze_position));
  b.rb->setAngularVelocity(b.rb->getAngularVelocity() * factor(b.freeze_rotation));
}

// A body with sleep disallowed keeps DISABLE_DEACTIVATION, since activate goes through the plain
// setter.
void WorldImpl3D::wake(BodyRecord& b) {
  if (b.type == BodyType3D::Dynamic) b.rb->activate(true);
}

// Triggers are separate objects and do not follow the rigid body, so this must run whenever the
// pose changes. Each gets the body pose times its local placement: body at (5, 0, 0), unrotated,
// with a scaled offset of (0, 2, 0) gives (5, 2, 0).
void WorldImpl3D::sync_triggers(BodyRecord& b, const btTransform& body_pose) {
  for (const std::uint32_t ci : b.colliders) {
    ColliderRecord& c = *colliders.at(ci);
    if (c.trigger == nullptr) continue;
    c.trigger->setWorldTransform(body_pose * local_transform(c));
    if (b.in_world) world->updateSingleAabb(c.trigger.get());
  }
}

void WorldImpl3D::teleport(BodyRecord& b, const btTransform& pose) {
  b.rb->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between this pose and the current one,
  // so leaving it behind would turn the jump into a huge speed.
  b.rb->setInterpolationWorldTransform(pose);
  b.rb->updateInertiaTensor();
  // A pending kinematic target would otherwise undo the teleport. Linear and angular velocity are
  // left as they are.
  b.has_target = false;
  // Refreshes the bounds at once, so a ray cast before the next step finds the body in its new
  // place.
  if (b.in_world) world->updateSingleAabb(b.rb.get());
  sync_triggers(b, pose);
  wake(b);
}

}  // namespace qb::platform
