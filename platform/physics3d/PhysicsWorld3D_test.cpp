/*
 * Simulates small rigid-body scenes and checks the resulting poses, velocities, ray hits and
 * contact events. Each test starts with a fresh world holding a static ground, adds bodies through
 * the fixture's helpers or directly, then advances time with run() or step(). Contact events
 * describe what changed since the previous step, so a test that edits bodies between steps has to
 * step again before it can check the outcome, while ray queries and getters can be checked at
 * once. The helpers share last_collider, which must be read before the next helper call replaces
 * it.
 */
#include "platform/physics3d/PhysicsWorld3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/physics/testing/PhysicsWorldTest.h"

namespace qb::platform {
namespace {

using physics_testing::kStep;

// A world with a 20 x 1 x 20 static ground whose top is at y = 0.
class World3D : public physics_testing::PhysicsWorldTest<PhysicsWorld3D> {
 protected:
  // The ground uses body key 1 and collider key 10, the same times-ten pattern as the helpers
  // below. Its collider handle is saved here because later helper calls change last_collider.
  World3D() {
    ground = with_collider(
        world.create_body({.type = BodyType3D::Static, .position = {0.0f, -0.5f, 0.0f}, .key = 1}),
        ColliderDef3D::box({20.0f, 1.0f, 20.0f}), 10);
    ground_collider = last_collider;
  }

  // The collider key is ten times the body key, so body 2 owns collider 20 and an event can be
  // checked for both keys from one number.
  BodyHandle3D ball(glm::vec3 at, std::uint64_t key, float radius = 0.5f,
                    BodyType3D type = BodyType3D::Dynamic) {
    return with_collider(world.create_body({.type = type, .position = at, .key = key}),
                         ColliderDef3D::sphere(radius), key * 10);
  }

  // Size is the full extent along each axis, not the half extent. The default Static type keeps a
  // zone from reporting against the static ground, so only moving bodies produce events with it.
  BodyHandle3D trigger_box(glm::vec3 at, glm::vec3 size, std::uint64_t key,
                           BodyType3D type = BodyType3D::Static) {
    ColliderDef3D c = ColliderDef3D::box(size);
    c.is_trigger = true;
    return with_collider(world.create_body({.type = type, .position = at, .key = key}), c, key * 10);
  }
};

TEST_F(World3D, BodyFallsAndRestsOnGroundWithoutFlickerWhileGravityOffFloats) {
  const BodyHandle3D falling = ball({0.0f, 3.0f, 0.0f}, 2);
  const BodyHandle3D box = world.create_body({.type = BodyType3D::Dynamic, .position = {3.0f, 2.0f, 0.0f}});
  world.add_collider(box, ColliderDef3D::box({1.0f, 1.0f, 1.0f}));
  const BodyHandle3D floating = ball({-3.0f, 3.0f, 0.0f}, 3);
  world.set_use_gravity(floating, false);

  // Five seconds covers the fall, the landing and a long rest, so a contact that came and went
  // while resting would show up as extra events.
  const auto events = run(5.0f);
  // A position is the body's centre, so both the ball of radius 0.5 and the unit cube come to rest
  // at y = 0.5.
  EXPECT_NEAR(world.position(falling).y, 0.5f, 0.02f);
  EXPECT_NEAR(world.position(box).y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(world.linear_velocity(falling)), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(world.position(floating).y, 3.0f);
  EXPECT_EQ(events.size(), 2u);  // one enter each, no exit while resting
  EXPECT_EQ(count(events, ContactKind3D::CollisionEnter), 2);
}

// Drops one body per shape and checks how high its centre comes to rest, which shows whether size,
// axis and hull were understood correctly.
TEST_F(World3D, EachShapeRestsOnGroundAtItsHalfHeight) {
  // The eight corners matter here, not the triangles: the case below passes indices for one
  // triangle only, yet the dynamic body has to rest like a full cube, at 0.5.
  const std::vector<glm::vec3> cube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                       {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                       {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
  struct Case {
    const char* name;
    ColliderDef3D def;
    float rest_y;
  };
  // The second capsule number is the whole length with its round ends: 1.5 upright rests at 0.75,
  // while lying down only the radius 0.25 counts. Cylinders follow the same pattern, with 0.6 / 2
  // = 0.3 upright.
  const Case cases[] = {
      {"box", ColliderDef3D::box({1.0f, 0.4f, 2.0f}), 0.2f},
      {"sphere", ColliderDef3D::sphere(0.3f), 0.3f},
      {"upright capsule", ColliderDef3D::capsule(0.25f, 1.5f, Axis3D::Y), 0.75f},
      {"lying capsule", ColliderDef3D::capsule(0.25f, 1.5f, Axis3D::X), 0.25f},
      {"upright cylinder", ColliderDef3D::cylinder(0.5f, 0.6f, Axis3D::Y), 0.3f},
      {"lying cylinder", ColliderDef3D::cylinder(0.3f, 1.0f, Axis3D::Z), 0.3f},
      {"convex hull of a mesh", ColliderDef3D::mesh(cube, {0, 1, 2}), 0.5f},
  };
  std::vector<BodyHandle3D> bodies;
  // Seven bodies 2.5 apart run from x = -9 to x = 6, which keeps them on the ground (it ends at
  // 10) and clear of each other.
  float x = -9.0f;
  for (const Case& c : cases) {
    bodies.push_back(world.create_body({.type = BodyType3D::Dynamic, .position = {x, 1.5f, 0.0f}}));
    world.add_collider(bodies.back(), c.def);
    x += 2.5f;
  }
  // A static triangle-mesh shelf catches a ball above the ground.
  const BodyHandle3D shelf = world.create_body({.type = BodyType3D::Static, .position = {0.0f, 3.0f, 6.0f}});
  // The index order makes both triangles face up. For 0, 2, 1 the edges (2, 0, 2) and (2, 0, 0)
  // have the cross product (0, 4, 0). The shelf sits at z = 6, out of the way of the row at z = 0.
  world.add_collider(shelf,
                     ColliderDef3D::mesh(
                         {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}},
                         {0, 2, 1, 0, 3, 2}));
  const BodyHandle3D ball_on_shelf = ball({0.0f, 4.0f, 6.0f}, 2, 0.25f);

  run(3.0f);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_NEAR(world.position(bodies[i]).y, cases[i].rest_y, 0.03f) << cases[i].name;
  }
  // Shelf height 3 plus the ball's radius 0.25.
  EXPECT_NEAR(world.position(ball_on_shelf).y, 3.25f, 0.03f);
}

// Gravity and angular damping are off so that each velocity below follows from the applied
// impulse, force or torque alone.
TEST_F(World3D, ImpulseForceAndTorqueChangeVelocityByMassAndInertia) {
  // A 2 kg sphere of radius 0.5 has inertia 0.4 m r^2 = 0.2 kg m^2.
  const BodyHandle3D b = world.create_body({.type = BodyType3D::Dynamic,
                                            .position = {0.0f, 5.0f, 0.0f},
                                            .mass = 2.0f,
                                            .angular_damping = 0.0f,
                                            .use_gravity = false});
  world.add_collider(b, ColliderDef3D::sphere(0.5f));

  world.add_impulse(b, {4.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(world.linear_velocity(b).x, 2.0f);  // at once, before any step

  world.add_force(b, {0.0f, 10.0f, 0.0f});
  world.add_torque(b, {0.0f, 0.0f, 1.0f});
  world.step(kStep);
  // Force over mass times the step gives 10 / 2 * 0.02 = 0.1, and torque over inertia gives 1 /
  // 0.2 * 0.02 = 0.1. The same 0.1 must remain after a second step without a new force.
  EXPECT_NEAR(world.linear_velocity(b).y, 10.0f / 2.0f * kStep, 1e-5f);
  EXPECT_NEAR(world.angular_velocity(b).z, 1.0f / 0.2f * kStep, 1e-5f);

  world.step(kStep);  // forces are cleared after the step they were applied for
  EXPECT_NEAR(world.linear_velocity(b).y, 0.1f, 1e-5f);

  world.add_angular_impulse(b, {0.0f, 0.2f, 0.0f});
  EXPECT_NEAR(world.angular_velocity(b).y, 1.0f, 1e-5f);

  // A frozen axis stops at once, whatever the body was doing along it.
  world.set_freeze(b, {true, false, false}, {false, true, false});
  // The body still moves along x at this point, so the position has to be taken just before the
  // step that must not change it.
  const glm::vec3 frozen_at = world.position(b);
  world.add_impulse(b, {4.0f, 1.0f, 0.0f});
  world.add_angular_impulse(b, {0.0f, 0.2f, 0.2f});
  world.step(kStep);
  EXPECT_FLOAT_EQ(world.position(b).x, frozen_at.x);
  EXPECT_FLOAT_EQ(world.linear_velocity(b).x, 0.0f);
  // The free axes still respond: y gains 1 / 2 = 0.5 from the impulse and z gains 0.2 / 0.2 = 1
  // from the angular impulse, each on top of the earlier 0.1.
  EXPECT_NEAR(world.linear_velocity(b).y, 0.1f + 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(world.angular_velocity(b).y, 0.0f);
  EXPECT_NEAR(world.angular_velocity(b).z, 0.1f + 1.0f, 1e-5f);
}

// The zone spans y = 2.5 to 3.5, so a ball of radius 0.25 enters when its centre is near 3.75 and
// leaves near 2.25.
TEST_F(World3D, BodyFallingThroughTriggerEntersAndLeavesOnce) {
  trigger_box({0.0f, 3.0f, 0.0f}, {4.0f, 1.0f, 4.0f}, 5);
  const BodyHandle3D b = ball({0.0f, 6.0f, 0.0f}, 2, 0.25f);

  const auto events = run(1.0f);
  // After one second the ball must be below the zone but still above its rest height of 0.25.
  // Otherwise the exit might be absent or a ground contact might add a third event.
  ASSERT_LT(world.position(b).y, 2.0f);
  ASSERT_GT(world.position(b).y, 0.5f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ContactKind3D::TriggerEnter);
  EXPECT_EQ(events[1].kind, ContactKind3D::TriggerExit);
  for (const ContactEvent3D& e : events) {
    expect_keys(e, {5, 50}, {2, 20});  // the trigger side comes first
    EXPECT_TRUE(e.a.is_trigger);
    EXPECT_EQ(e.b.body, b);
  }
  // Negative y means the second side, the ball, is moving down relative to the trigger.
  EXPECT_LT(events[0].relative_velocity.y, -5.0f);
}

// Checks both reasons for silence, shapes that do not touch and pairs of types that never report,
// and then makes one pair of each sort valid.
TEST_F(World3D, TriggersReportOnlyRealOverlapOfPairsThatCanTouch) {
  trigger_box({10.0f, 5.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, 5);
  // Off the trigger's corner: the bounding boxes overlap, the shapes do not.
  const BodyHandle3D near_corner = world.create_body(
      {.type = BodyType3D::Dynamic, .position = {11.4f, 6.4f, 1.4f}, .use_gravity = false, .key = 6});
  // The nearest trigger corner is (11, 6, 1), which is 0.4 * sqrt(3) = 0.69 from the centre and so
  // beyond the radius 0.5, although the ball's bounding box starts at 10.9.
  world.add_collider(near_corner, ColliderDef3D::sphere(0.5f));
  // A static box inside the static trigger and a kinematic ball resting on the static ground.
  const BodyHandle3D inside =
      world.create_body({.type = BodyType3D::Static, .position = {10.0f, 5.0f, 0.0f}});
  world.add_collider(inside, ColliderDef3D::box({0.5f, 0.5f, 0.5f}));
  // At y = 0.4 with radius 0.5 the ball sinks 0.1 into the ground, so the silence comes from the
  // body types and not from a gap.
  ball({-5.0f, 0.4f, 0.0f}, 7, 0.5f, BodyType3D::Kinematic);
  EXPECT_TRUE(run(0.1f).empty());

  // The ball now reaches x = 10.8, inside the face at x = 11, yet stays clear of the static box,
  // which ends at 10.25.
  world.set_position(near_corner, {11.3f, 5.0f, 0.0f});  // now overlaps a side face
  auto events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind3D::TriggerEnter);
  EXPECT_EQ(events[0].b.body_key, 6u);

  // A kinematic trigger sweeping over the static ground does report.
  trigger_box({5.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 8, BodyType3D::Kinematic);
  EXPECT_TRUE(run(kStep).empty());
  // The trigger's bottom goes from 0.5 above the ground to 0.1 below it. The move happens during
  // the next step, so that one step both moves the box and reports the contact.
  world.move_kinematic(world.body_of(last_collider), {5.0f, 0.4f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind3D::TriggerEnter);
  EXPECT_EQ(events[0].a.body_key, 8u);
  EXPECT_EQ(events[0].b.body_key, 1u);
}

// Each collider of a body forms its own pairs, so one body can report several contacts that only
// the collider keys tell apart.
TEST_F(World3D, CompoundBodyReportsWhichColliderTouched) {
  // A dumbbell tilted so its left end lands first.
  const BodyHandle3D bell = world.create_body({.type = BodyType3D::Dynamic,
                                               .position = {0.0f, 2.0f, 0.0f},
                                               .rotation = glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f)),
                                               .key = 2});
  ColliderDef3D left = ColliderDef3D::sphere(0.3f);
  left.offset = {-1.0f, 0.0f, 0.0f};
  left.key = 21;
  ColliderDef3D right = left;
  right.offset = {1.0f, 0.0f, 0.0f};
  right.key = 22;
  world.add_collider(bell, left);
  world.add_collider(bell, right);

  auto events = run(2.0f);
  ASSERT_GE(events.size(), 2u);
  ASSERT_EQ(events[0].kind, ContactKind3D::CollisionEnter);
  // The order of the two sides is not assumed for a solid pair. Flipping puts the ground in a and
  // the dumbbell in b, which also fixes the sign of the normal and the relative velocity checked
  // below.
  ContactEvent3D first = events[0].b.body_key == 2u ? events[0] : events[0].flipped();
  EXPECT_EQ(first.b.collider_key, 21u);
  EXPECT_EQ(first.a.collider, ground_collider);
  EXPECT_NEAR(first.normal.y, 1.0f, 1e-3f);  // from the ground towards the dumbbell
  EXPECT_GT(first.impulse, 0.0f);
  EXPECT_LT(first.relative_velocity.y, -3.0f);
  // Both ends are down at the finish, so the centre lies at the sphere radius.
  EXPECT_NEAR(world.position(bell).y, 0.3f, 0.03f);

  world.set_position(bell, {0.0f, 3.0f, 0.0f});
  events = run(kStep);
  ASSERT_EQ(events.size(), 2u);  // both ends leave the ground
  std::vector<std::uint64_t> keys;
  for (const ContactEvent3D& e : events) {
    EXPECT_EQ(e.kind, ContactKind3D::CollisionExit);
    keys.push_back(e.a.body_key == 2u ? e.a.collider_key : e.b.collider_key);
  }
  // The order of the two exits is not part of what is tested, so the keys are sorted before
  // comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{21, 22}));
}

// No step is taken in this test, so rays have to find bodies as soon as they are created.
TEST_F(World3D, RaycastFindsNearestAndAllHits) {
  for (int i = 0; i < 3; ++i) {
    const BodyHandle3D b = world.create_body({.type = BodyType3D::Static,
                                              .position = {0.0f, 2.0f, 2.0f * static_cast<float>(i + 1)},
                                              .key = 100u + static_cast<std::uint64_t>(i)});
    world.add_collider(b, ColliderDef3D::box({1.0f, 1.0f, 1.0f}));
  }
  trigger_box({0.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 0.5f}, 9);

  const glm::vec3 origin{0.0f, 2.0f, -1.0f};
  // The direction has length 2, but the distance stays in world units: from z = -1 to the first
  // box face at z = 1.5 is 2.5.
  const auto nearest = world.raycast(origin, {0.0f, 0.0f, 2.0f}, 20.0f);
  ASSERT_TRUE(nearest.has_value());
  EXPECT_EQ(nearest->body_key, 100u);  // the trigger in front is skipped
  EXPECT_NEAR(nearest->distance, 2.5f, 1e-3f);
  EXPECT_NEAR(nearest->point.z, 1.5f, 1e-3f);
  EXPECT_NEAR(nearest->normal.z, -1.0f, 1e-3f);

  const auto with_trigger = world.raycast(origin, {0.0f, 0.0f, 1.0f}, 20.0f, {.include_triggers = true});
  ASSERT_TRUE(with_trigger.has_value());
  EXPECT_EQ(with_trigger->body_key, 9u);
  EXPECT_TRUE(with_trigger->is_trigger);

  const auto all = world.raycast_all(origin, {0.0f, 0.0f, 1.0f}, 20.0f);
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].body_key, 100u + i);
  // The box faces lie at distances 2.5, 4.5 and 6.5, so a limit of 5 drops the last one.
  EXPECT_EQ(world.raycast_all(origin, {0.0f, 0.0f, 1.0f}, 5.0f).size(), 2u);  // max distance

  EXPECT_FALSE(world.raycast(origin, {0.0f, 1.0f, 0.0f}, 20.0f).has_value());
  // From inside a ball the ray ignores it and finds the ground below.
  const BodyHandle3D b = ball({5.0f, 0.5f, 5.0f}, 2);
  world.set_use_gravity(b, false);
  const auto down = world.raycast({5.0f, 0.5f, 5.0f}, {0.0f, -1.0f, 0.0f}, 5.0f);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->collider, ground_collider);
}

// Drives a platform first by target poses and then by velocity, and checks that friction carries a
// box resting on it both times.
TEST_F(World3D, KinematicBodiesFollowTargetsAndVelocityAndCarryRiders) {
  const BodyHandle3D platform =
      world.create_body({.type = BodyType3D::Kinematic, .position = {0.0f, 2.0f, 0.0f}, .key = 4});
  world.add_collider(platform, ColliderDef3D::box({4.0f, 0.2f, 4.0f}));
  const BodyHandle3D rider =
      world.create_body({.type = BodyType3D::Dynamic, .position = {0.0f, 2.6f, 0.0f}, .friction = 1.0f});
  world.add_collider(rider, ColliderDef3D::box({0.5f, 0.5f, 0.5f}));
  // Lets the rider drop from 2.6 to its rest height of 2.35 (platform top 2.1 plus half its size)
  // before the platform starts to move.
  run(0.5f);

  for (int i = 1; i <= 50; ++i) {
    // Moving 0.02 per step of 0.02 s implies 1 unit per second, the speed the rider has to reach.
    // It may lag while speeding up, so its travel is only required to pass 0.8 of the full 1.0.
    const glm::vec3 target{0.02f * static_cast<float>(i), 2.0f, 0.0f};
    world.move_kinematic(platform, target, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    world.step(kStep);
    ASSERT_NEAR(glm::length(world.position(platform) - target), 0.0f, 1e-4f);
  }
  EXPECT_EQ(world.linear_velocity(platform), glm::vec3(0.0f));  // its own velocity is untouched
  EXPECT_NEAR(world.linear_velocity(rider).x, 1.0f, 0.05f);
  EXPECT_GT(world.position(rider).x, 0.8f);

  world.set_linear_velocity(platform, {0.0f, 0.0f, -1.0f});
  run(1.0f);
  EXPECT_NEAR(world.position(platform).z, -1.0f, 1e-3f);
  EXPECT_NEAR(world.position(rider).z, -1.0f, 0.2f);
}

TEST_F(World3D, ChangesBetweenStepsReportOnlyRealTransitions) {
  const BodyHandle3D b = ball({0.0f, 0.6f, 0.0f}, 2);
  const ColliderHandle3D c = last_collider;
  ASSERT_EQ(count(run(1.0f), ContactKind3D::CollisionEnter), 1);

  // The type ends up where it began before any step runs, so the contact counts as unbroken.
  world.set_type(b, BodyType3D::Kinematic);
  world.set_type(b, BodyType3D::Dynamic);
  world.set_collider_scale(c, 1.2f);  // rebuilt shapes, still touching
  EXPECT_TRUE(run(1.0f).empty());
  // The scaled radius is 0.5 * 1.2 = 0.6, so the ball is pushed up to a new rest height without
  // losing contact.
  EXPECT_NEAR(world.position(b).y, 0.6f, 0.03f);

  world.set_type(b, BodyType3D::Kinematic);  // kinematic and static never collide
  auto events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind3D::CollisionExit);

  world.set_collider_trigger(c, true);  // but a kinematic trigger does report
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind3D::TriggerEnter);

  world.set_type(b, BodyType3D::Dynamic);
  // Without gravity the ball stays in place while its collider is disabled below, so it still
  // touches the ground once it is enabled again.
  world.set_use_gravity(b, false);
  world.set_collider_trigger(c, false);
  events = run(kStep);
  // The pair touches before and after but changes from trigger to solid, so one step reports the
  // exit of the old kind and then the enter of the new one.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ContactKind3D::TriggerExit);
  EXPECT_EQ(events[1].kind, ContactKind3D::CollisionEnter);

  world.set_collider_enabled(c, false);
  // The query skips the disabled collider straight away, whereas its contact exit has to wait for
  // the next step.
  EXPECT_EQ(world.raycast({0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5.0f)->collider, ground_collider);
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind3D::CollisionExit);
  world.set_enabled(b, false);
  // Enabling the collider is not enough while its body is disabled: both must be enabled before
  // the contact returns.
  world.set_collider_enabled(c, true);
  EXPECT_TRUE(run(kStep).empty());
  world.set_enabled(b, true);
  EXPECT_EQ(count(run(kStep), ContactKind3D::CollisionEnter), 1);
}

TEST_F(World3D, DestroyingBodiesWhileReadingEventsIsSafe) {
  // Both balls start at the same height with their lowest points level with the zone's top at 3.5,
  // so they enter in the same step and give two events to read.
  trigger_box({0.0f, 3.0f, 0.0f}, {10.0f, 1.0f, 10.0f}, 5);
  ball({-2.0f, 4.0f, 0.0f}, 2);
  ball({2.0f, 4.0f, 0.0f}, 3);

  bool entered = false;
  for (int i = 0; i < 100 && world.body_count() > 1; ++i) {
    // The first event destroys the zone and one ball, the second destroys the other ball. The
    // events being looped over must stay readable meanwhile, and add_force on the destroyed zone
    // must do nothing.
    for (const ContactEvent3D& e : world.step(kStep)) {
      ASSERT_EQ(e.kind, ContactKind3D::TriggerEnter);
      entered = true;
      world.destroy_body(e.a.body);  // the zone: the second event already holds a stale handle
      world.destroy_body(e.b.body);
      world.add_force(e.a.body, {1.0f, 1.0f, 1.0f});
    }
  }
  ASSERT_TRUE(entered);
  EXPECT_EQ(world.body_count(), 1u);
  const auto exits = run(kStep);
  // The two pairs vanished between steps, so their exits come with this one. The events still
  // carry the body keys although the handles are no longer valid, which lets a receiver identify
  // what is gone.
  ASSERT_EQ(exits.size(), 2u);
  for (const ContactEvent3D& e : exits) {
    EXPECT_EQ(e.kind, ContactKind3D::TriggerExit);
    EXPECT_EQ(e.a.body_key, 5u);
    EXPECT_FALSE(world.is_valid(e.b.body));
  }
}

TEST_F(World3D, StaleHandlesAreIgnored) {
  const BodyHandle3D old = ball({0.0f, 3.0f, 0.0f}, 2);
  const ColliderHandle3D old_collider = last_collider;
  world.destroy_body(old);
  const BodyHandle3D reused = ball({4.0f, 3.0f, 0.0f}, 3);
  // The new ball must take over the old slot, or the calls below would prove nothing. With equal
  // indices, the stale handle has to be told apart by something other than its index.
  ASSERT_EQ(reused.index, old.index);

  world.set_position(old, {9.0f, 9.0f, 9.0f});
  world.add_impulse(old, {100.0f, 0.0f, 0.0f});
  world.set_type(old, BodyType3D::Static);
  world.set_enabled(old, false);
  world.set_collider_scale(old_collider, 3.0f);
  expect_stale(old, old_collider);
  EXPECT_EQ(world.position(old), glm::vec3(0.0f));
  // No step has run, so the new ball must be exactly where it was created. Any difference would
  // mean that a call through the old handle reached it.
  EXPECT_EQ(world.position(reused), glm::vec3(4.0f, 3.0f, 0.0f));
  EXPECT_TRUE(world.enabled(reused));
  EXPECT_FLOAT_EQ(world.collider_scale(last_collider), 1.0f);
  EXPECT_EQ(world.add_collider(old, ColliderDef3D::sphere(1.0f)), ColliderHandle3D{});
}

}  // namespace
}  // namespace qb::platform
