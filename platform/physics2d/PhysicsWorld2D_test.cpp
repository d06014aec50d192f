#include "platform/physics2d/PhysicsWorld2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/testing/PhysicsWorldTest.h"

namespace qb::platform {
namespace {

using physics_testing::kStep;

// A world with a 20 x 1 static ground whose top is at y = 0.
class World2D : public physics_testing::PhysicsWorldTest<PhysicsWorld2D> {
 protected:
  World2D() {
    ground =
        with_collider(world.create_body({.type = BodyType2D::Static, .position = {0.0f, -0.5f}, .key = 1}),
                      ColliderDef2D::box({20.0f, 1.0f}), 10);
    ground_collider = last_collider;
  }

  BodyHandle2D ball(glm::vec2 at, std::uint64_t key, float radius = 0.5f) {
    return with_collider(world.create_body({.type = BodyType2D::Dynamic, .position = at, .key = key}),
                         ColliderDef2D::circle(radius), key * 10);
  }
};

TEST_F(World2D, BodyFallsAndRestsOnGroundWhileGravityScaleZeroFloats) {
  const BodyHandle2D falling = ball({0.0f, 5.0f}, 2);
  const BodyHandle2D floating = ball({3.0f, 5.0f}, 3);
  world.set_gravity_scale(floating, 0.0f);

  run(0.5f);
  EXPECT_LT(world.position(falling).y, 4.0f);
  run(3.0f);
  EXPECT_NEAR(world.position(falling).y, 0.5f, 0.03f);
  EXPECT_NEAR(world.linear_velocity(falling).y, 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(world.position(floating).y, 5.0f);
}

TEST_F(World2D, ImpulseForceAndTorqueChangeVelocityByMassAndInertia) {
  // A 2 kg disc of radius 0.5 has inertia 0.5 m r^2 = 0.25 kg m^2.
  const BodyHandle2D b = world.create_body(
      {.type = BodyType2D::Dynamic, .position = {0.0f, 5.0f}, .gravity_scale = 0.0f, .mass = 2.0f});
  world.add_collider(b, ColliderDef2D::circle(0.5f));
  ASSERT_FLOAT_EQ(world.mass(b), 2.0f);

  world.apply_impulse(b, {4.0f, 0.0f});
  EXPECT_FLOAT_EQ(world.linear_velocity(b).x, 2.0f);  // at once, before any step

  world.apply_force(b, {0.0f, 10.0f});
  world.apply_torque(b, 0.5f);
  world.step(kStep);
  EXPECT_NEAR(world.linear_velocity(b).y, 10.0f / 2.0f * kStep, 1e-5f);
  EXPECT_NEAR(world.angular_velocity(b), 0.5f / 0.25f * kStep, 1e-5f);

  world.step(kStep);  // forces are cleared after the step they were applied for
  EXPECT_NEAR(world.linear_velocity(b).y, 0.1f, 1e-5f);

  world.apply_angular_impulse(b, 0.25f);
  EXPECT_NEAR(world.angular_velocity(b), 0.04f + 1.0f, 1e-5f);

  world.set_type(b, BodyType2D::Static);
  world.apply_impulse(b, {4.0f, 0.0f});
  EXPECT_EQ(world.linear_velocity(b), glm::vec2(0.0f));
}

TEST_F(World2D, BodyFallingThroughSensorEntersAndLeavesOnce) {
  const BodyHandle2D zone =
      world.create_body({.type = BodyType2D::Static, .position = {0.0f, 3.0f}, .key = 5});
  ColliderDef2D sensor = ColliderDef2D::box({4.0f, 1.0f});
  sensor.is_trigger = true;
  sensor.key = 50;
  world.add_collider(zone, sensor);
  const BodyHandle2D b = ball({0.0f, 6.0f}, 2, 0.25f);

  const auto events = run(1.0f);  // falls through the zone, not yet on the ground
  ASSERT_LT(world.position(b).y, 2.0f);
  ASSERT_GT(world.position(b).y, 0.5f);
  ASSERT_EQ(count(events, ContactKind2D::TriggerEnter), 1);
  ASSERT_EQ(count(events, ContactKind2D::TriggerExit), 1);
  EXPECT_EQ(events.size(), 2u);
  for (const ContactEvent2D& e : events) {
    expect_keys(e, {5, 50}, {2, 20});  // the trigger side comes first
    EXPECT_TRUE(e.a.is_trigger);
    EXPECT_EQ(e.b.body, b);
  }
  EXPECT_EQ(events[0].kind, ContactKind2D::TriggerEnter);
  EXPECT_LT(events[0].relative_velocity.y, -5.0f);  // the ball falls relative to the zone
}

TEST_F(World2D, CollisionEnterAndExitCarryBothSidesAndContactGeometry) {
  const BodyHandle2D b = ball({2.0f, 1.0f}, 2);
  std::vector<ContactEvent2D> events = run(0.5f);
  ASSERT_EQ(events.size(), 1u);
  ContactEvent2D e = events[0];
  ASSERT_EQ(e.kind, ContactKind2D::CollisionEnter);
  if (e.a.body_key != 1u) e = e.flipped();
  EXPECT_EQ(e.a.body_key, 1u);
  EXPECT_EQ(e.a.collider_key, 10u);
  EXPECT_EQ(e.a.collider, ground_collider);
  EXPECT_EQ(e.b.body_key, 2u);
  EXPECT_EQ(e.b.collider_key, 20u);
  EXPECT_NEAR(e.normal.y, 1.0f, 1e-4f);  // from the ground towards the ball
  EXPECT_NEAR(e.point.x, 2.0f, 1e-3f);
  EXPECT_NEAR(e.point.y, 0.0f, 0.02f);
  EXPECT_LT(e.relative_velocity.y, -2.0f);  // about sqrt(2 g 0.5)

  world.set_position(b, {2.0f, 3.0f});
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind2D::CollisionExit);
  EXPECT_EQ(std::min(events[0].a.body_key, events[0].b.body_key), 1u);
  EXPECT_EQ(std::max(events[0].a.body_key, events[0].b.body_key), 2u);
}

TEST_F(World2D, ChangesBetweenStepsReportOnlyRealTransitions) {
  const BodyHandle2D b = ball({0.0f, 0.6f}, 2);
  const ColliderHandle2D c = last_collider;
  ASSERT_EQ(count(run(1.0f), ContactKind2D::CollisionEnter), 1);

  // Type round trip of a resting body between two steps: its contacts are rebuilt but the pair
  // touches again in the next step, so nothing is reported.
  world.set_type(b, BodyType2D::Kinematic);
  world.set_type(b, BodyType2D::Dynamic);
  EXPECT_TRUE(run(0.2f).empty());

  // A kinematic body never touches a static one: that is a real exit.
  world.set_type(b, BodyType2D::Kinematic);
  std::vector<ContactEvent2D> events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind2D::CollisionExit);
  world.set_type(b, BodyType2D::Dynamic);
  EXPECT_EQ(count(run(kStep), ContactKind2D::CollisionEnter), 1);

  // Growing reshapes in place: the ball is pushed up without losing the contact.
  world.set_collider_scale(c, 1.2f);
  EXPECT_TRUE(run(1.0f).empty());
  EXPECT_NEAR(world.position(b).y, 0.6f, 0.03f);

  // Trigger flag: the collision ends and a trigger contact begins in the same step.
  world.set_collider_trigger(c, true);
  world.set_gravity_scale(b, 0.0f);
  world.set_linear_velocity(b, {0.0f, 0.0f});
  events = run(kStep);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ContactKind2D::CollisionExit);
  EXPECT_EQ(events[1].kind, ContactKind2D::TriggerEnter);

  // Disabling reports the exit with the next step; enabling again while inside re-enters.
  world.set_collider_enabled(c, false);
  EXPECT_TRUE(world.point_query(world.position(b)).empty());
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind2D::TriggerExit);
  world.set_collider_enabled(c, true);
  events = run(kStep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ContactKind2D::TriggerEnter);
}

TEST_F(World2D, PointQueryAndRaycastFindTheRightCollider) {
  const BodyHandle2D hoop =
      world.create_body({.type = BodyType2D::Static, .position = {0.0f, 5.0f}, .key = 7});
  ColliderDef2D rim = ColliderDef2D::box({0.2f, 0.2f});
  rim.offset = {-1.0f, 0.0f};
  rim.key = 71;
  ColliderDef2D net = ColliderDef2D::capsule({3.0f, 1.0f}, CapsuleDirection2D::Horizontal);
  net.is_trigger = true;
  net.key = 72;
  world.add_collider(hoop, rim);
  world.add_collider(hoop, net);

  struct Case {
    glm::vec2 point;
    std::vector<std::uint64_t> collider_keys;
  };
  const Case cases[] = {
      {{-1.0f, 5.0f}, {71, 72}},  // rim, inside the capsule's straight part too
      {{1.35f, 5.0f}, {72}},      // round cap of the capsule (three fixtures, reported once)
      {{1.35f, 5.45f}, {}},       // outside the cap's corner
      {{-1.0f, 5.2f}, {72}},      // above the rim, still inside the capsule
      {{-1.0f, 5.6f}, {}},        // above the capsule
      {{5.0f, -0.2f}, {10}},      // ground
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> keys;
    for (const QueryHit2D& hit : world.point_query(c.point)) {
      keys.push_back(hit.collider_key);
      EXPECT_EQ(hit.is_trigger, hit.collider_key == 72u);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.collider_keys) << "at " << c.point.x << ", " << c.point.y;
  }

  const auto ray = world.raycast({-1.0f, 9.0f}, {-1.0f, -9.0f});
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->hit.collider_key, 71u);  // the trigger around it is skipped
  EXPECT_NEAR(ray->point.y, 5.1f, 0.02f);
  EXPECT_NEAR(ray->distance, 3.9f, 0.02f);
  EXPECT_NEAR(ray->normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(world.raycast({-1.0f, 9.0f}, {-1.0f, -9.0f}, true)->hit.collider_key, 72u);
  EXPECT_FALSE(world.raycast({8.0f, 9.0f}, {8.0f, 1.0f}).has_value());

  const auto around = world.overlap_circle({1.8f, 5.0f}, 0.35f);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].body_key, 7u);
}

TEST_F(World2D, KinematicTargetMovesPlatformAndCarriesBodyOnIt) {
  const BodyHandle2D platform =
      world.create_body({.type = BodyType2D::Kinematic, .position = {0.0f, 2.0f}, .key = 4});
  world.add_collider(platform, ColliderDef2D::box({4.0f, 0.2f}));
  const BodyHandle2D rider = world.create_body({.type = BodyType2D::Dynamic, .position = {0.0f, 2.6f}});
  world.add_collider(rider, ColliderDef2D::box({0.5f, 0.5f}));
  run(0.5f);
  const float rider_x = world.position(rider).x;

  for (int i = 1; i <= 50; ++i) {
    world.move_kinematic(platform, {0.02f * static_cast<float>(i), 2.0f}, 0.0f);
    world.step(kStep);
    ASSERT_NEAR(world.position(platform).x, 0.02f * static_cast<float>(i), 1e-4f);
    ASSERT_EQ(world.linear_velocity(platform), glm::vec2(0.0f));  // moved for that step only
  }
  EXPECT_NEAR(world.position(platform).y, 2.0f, 1e-5f);
  EXPECT_GT(world.position(rider).x - rider_x, 0.8f);  // slips while friction catches up
  EXPECT_NEAR(world.linear_velocity(rider).x, 1.0f, 0.02f);

  world.set_linear_velocity(platform, {0.0f, 1.0f});
  run(1.0f);
  EXPECT_NEAR(world.position(platform).y, 3.0f, 1e-3f);
}

TEST_F(World2D, DestroyingBodiesWhileReadingEventsIsSafe) {
  const BodyHandle2D zone =
      world.create_body({.type = BodyType2D::Static, .position = {0.0f, 3.0f}, .key = 5});
  ColliderDef2D sensor = ColliderDef2D::box({10.0f, 1.0f});
  sensor.is_trigger = true;
  world.add_collider(zone, sensor);
  ball({-2.0f, 4.0f}, 2);
  ball({2.0f, 4.0f}, 3);

  bool entered = false;
  std::vector<ContactEvent2D> exits;
  for (int i = 0; i < 100 && world.body_count() > 1; ++i) {
    for (const ContactEvent2D& e : world.step(kStep)) {
      if (e.kind == ContactKind2D::TriggerEnter) {
        entered = true;
        world.destroy_body(e.a.body);  // the zone: the second event already holds a stale handle
        world.destroy_body(e.b.body);
        world.set_linear_velocity(e.a.body, {1.0f, 1.0f});
      } else {
        exits.push_back(e);
      }
    }
  }
  ASSERT_TRUE(entered);
  EXPECT_EQ(world.body_count(), 1u);  // the ground
  exits = run(kStep);
  ASSERT_EQ(exits.size(), 2u);  // both pairs end, one step after their bodies went away
  for (const ContactEvent2D& e : exits) {
    EXPECT_EQ(e.kind, ContactKind2D::TriggerExit);
    EXPECT_EQ(e.a.body_key, 5u);
    EXPECT_FALSE(world.is_valid(e.a.body));
    EXPECT_FALSE(world.is_valid(e.b.body));
  }
}

TEST_F(World2D, StaleHandlesAreIgnored) {
  const BodyHandle2D old = ball({0.0f, 3.0f}, 2);
  const ColliderHandle2D old_collider = last_collider;
  world.destroy_body(old);
  const BodyHandle2D reused = ball({4.0f, 3.0f}, 3);
  ASSERT_EQ(reused.index, old.index);  // same slot, new generation

  world.set_position(old, {9.0f, 9.0f});
  world.apply_impulse(old, {100.0f, 0.0f});
  world.set_type(old, BodyType2D::Static);
  world.set_collider_enabled(old_collider, false);
  expect_stale(old, old_collider);
  EXPECT_EQ(world.position(old), glm::vec2(0.0f));
  EXPECT_EQ(world.key(old), 0u);
  EXPECT_EQ(world.position(reused), glm::vec2(4.0f, 3.0f));
  EXPECT_EQ(world.type(reused), BodyType2D::Dynamic);
  EXPECT_TRUE(world.collider_enabled(last_collider));
  EXPECT_EQ(world.add_collider(old, ColliderDef2D::circle(1.0f)), ColliderHandle2D{});
}

}  // namespace
}  // namespace qb::platform
