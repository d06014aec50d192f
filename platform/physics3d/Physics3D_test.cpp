/*
 * The tests each load a small scene, advance it in fixed ticks and compare poses, velocities and
 * recorded callbacks with values worked out by hand. The load lambda creates named objects, and
 * the body then looks them up by name once they exist. Components are edited directly between
 * frames or queries, so the tests also cover how such edits reach the physics world. Recorder logs
 * callbacks as strings, while the small components defined here act from inside the simulation by
 * moving, counting or destroying.
 */
#include "platform/physics3d/Physics3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/testing/PhysicsSceneTest.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/MeshCollider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"

namespace qb::platform {
namespace {

using physics_testing::Recorder;

// Counts stay callbacks and notes the frame of the first collision enter.
struct StayCounter : Component {
  int collision_stays = 0;
  // Both frame fields hold -1 until the matching callback has come, so a test can tell "never"
  // from frame 0.
  long long entered = -1;
  long long last_stay = -1;
  void on_collision_enter(const Collision&) override {
    // Only the first enter is kept; a bounce that enters again does not move the starting point of
    // the count.
    if (entered < 0) entered = device().time().frame_count;
  }
  void on_collision_stay(const Collision&) override {
    ++collision_stays;
    last_stay = device().time().frame_count;
  }
};

class Physics3DTest : public physics_testing::PhysicsSceneTest<Physics3D> {
 protected:
  static GameObject& floor(Scene& s) { return floor_of<BoxCollider>(s, 20.0f); }
  // With gravity off a ball stays where it is put unless something pushes it, which makes any
  // later change of its position the effect under test.
  static GameObject& ball(Scene& s, const char* name, Vec3 at, bool gravity = true) {
    GameObject& o = recorded<Rigidbody, SphereCollider>(s, name, at);
    o.get_component<Rigidbody>()->use_gravity = gravity;
    return o;
  }
};

// The ball's radius is 0.5 and the floor's top is at y = 0, so it rests at y = 0.5. It starts at z
// = 1 to show that falling leaves x and z alone, and the floater shows that gravity is switched
// per body.
TEST_F(Physics3DTest, BallFallsAndRestsOnTheFloorAndBothSidesHearTheCollisionOnce) {
  load([](Scene& s) {
    floor(s);
    ball(s, "ball", {0.0f, 4.0f, 1.0f});
    ball(s, "floater", {3.0f, 4.0f, 0.0f}, false);
  });
  run(3.0f);
  const Vec3 p = object("ball").transform().position();
  EXPECT_NEAR(p.y, 0.5f, 0.03f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.z, 1.0f, 1e-3f);
  EXPECT_NEAR(object("floater").transform().position().y, 4.0f, 1e-4f);

  const Collision& hit = expect_fell_onto_floor(1e-2f);
  EXPECT_FALSE(hit.is_2d);
  EXPECT_EQ(recorder("floor").collisions.front().other_collider.get(),
            object("ball").get_component<SphereCollider>());
}

// Moves its object's transform to the right every physics tick.
struct Pusher : Component {
  // At 0.02 s a tick, 0.1 per tick is a speed of 5 units per second.
  void fixed_update() override { transform().translate({0.1f, 0.0f, 0.0f}, true); }
};

// The basket is the only body of the pair: the net has a collider but no Rigidbody, so it moves as
// part of its parent. The net is level with the high ball and the rim with the low one, which lets
// a trigger and a solid of one body be compared in a single pass.
TEST_F(Physics3DTest, KinematicBodyFollowsItsTransformCarryingItsTriggerAndPushingBodies) {
  load([](Scene& s) {
    GameObject& basket = s.create_object("basket");
    basket.transform().set_position({-4.0f, 0.0f, 0.0f});
    basket.add_component<Rigidbody>().is_kinematic = true;
    basket.add_component<BoxCollider>().size = {0.5f, 0.5f, 0.5f};  // a solid rim below the net
    basket.add_component<Pusher>();
    GameObject& net = s.create_object("net", &basket);
    net.transform().set_local_position({0.0f, 2.0f, 0.0f});
    net.add_component<BoxCollider>().is_trigger = true;
    net.add_component<Recorder>();
    ball(s, "high", {0.0f, 2.0f, 0.0f}, false);
    ball(s, "low", {0.0f, 0.0f, 0.0f}, false);
  });
  // After 25 ticks the basket has gone from x = -4 to -1.5. The net's front is then near -1 and
  // the high ball's edge at -0.5, so nothing has touched yet.
  run(0.5f);
  EXPECT_TRUE(recorder("high").calls.empty());
  // Another 20 ticks bring the basket to x = 0.5. The net still overlaps the high ball there, so
  // an enter is expected but no exit.
  run(0.4f);
  EXPECT_EQ(recorder("high").calls, (std::vector<std::string>{"trigger_enter:net"}));
  EXPECT_NEAR(object("high").transform().position().x, 0.0f, 1e-4f) << "a trigger pushes nothing";
  EXPECT_EQ(recorder("low").count("collision_enter:basket"), 1);
  EXPECT_GT(object("low").transform().position().x, 0.3f) << "the rim pushed the low ball";
}

// Ball and zone are 2 apart on x, so a collider touches the ball once it reaches x = 1.5, the
// ball's near edge. Two triggers on one object make two separate pairs, hence two equal strings
// for each change.
TEST_F(Physics3DTest, ResizingAtRunTimeChangesContactsWithoutEchoes) {
  load([](Scene& s) {
    GameObject& zone = s.create_object("zone");
    zone.add_component<BoxCollider>().is_trigger = true;
    zone.add_component<SphereCollider>().is_trigger = true;
    zone.get_component<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
    zone.add_component<Recorder>();
    ball(s, "ball", {2.0f, 0.0f, 0.0f}, false);
  });
  auto* sphere = object("zone").get_component<SphereCollider>();
  auto* box = object("zone").get_component<BoxCollider>();
  Recorder& r = recorder("ball");
  run(0.1f);
  EXPECT_TRUE(r.calls.empty());

  // The sphere now reaches 1.8 and the box 2.5, both past 1.5, so each pair enters in the one
  // frame that follows.
  sphere->radius = 1.8f;
  box->size = {5.0f, 1.0f, 1.0f};
  device.run_frame(0.02f);
  ASSERT_EQ(r.calls, (std::vector<std::string>{"trigger_enter:zone", "trigger_enter:zone"}));

  // Reshaped while touching, uniformly and not: the pairs go on silently.
  for (const Vec3 size : {Vec3{5.0f, 2.0f, 1.0f}, Vec3{6.0f, 2.0f, 3.0f}, Vec3{5.0f, 0.5f, 0.5f}}) {
    // The radius grows to 1.9, 2.0 and 2.1 and the box's half width stays at 2.5 or more, so
    // neither pair parts. An exit and enter here would mean that a reshaped collider had lost its
    // identity in the pair list.
    sphere->radius += 0.1f;
    box->size = size;
    device.run_frame(0.02f);
  }
  EXPECT_EQ(r.calls.size(), 2u);

  sphere->radius = 0.5f;
  // Only the x size matters for reaching the ball; the large y and z make sure the exit comes from
  // the shape and not from a smaller volume.
  box->size = {1.0f, 6.0f, 6.0f};  // no longer reaching the ball
  device.run_frame(0.02f);
  EXPECT_EQ(r.count("trigger_exit:zone"), 2);
  run(0.2f);
  // Two enters and two exits make four calls, and the extra 0.2 s shows that no late ones follow.
  EXPECT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(recorder("zone").calls.size(), 4u);
}

// Destroys the whole body of whatever enters, at once.
struct Shredder : Component {
  void on_trigger_enter(const Collision& c) override {
    auto* collider = static_cast<Collider*>(c.other_collider.get());
    // The reference is empty when the collider is already gone, so there is nothing left to
    // destroy.
    if (collider == nullptr) return;
    Rigidbody* body = collider->attached_rigidbody();
    // A collider on a child object belongs to a body further up, so the body's object is destroyed
    // and takes all its parts along. A collider without a body is destroyed through its own
    // object.
    device().destroy_immediate(body ? body->game_object() : collider->game_object());
  }
};

// Two entries are already due when the first callback destroys their common body, so delivery has
// to notice that the second one's collider no longer exists.
TEST_F(Physics3DTest, DestroyingTheOtherObjectInsideTriggerEnterIsSafe) {
  load([](Scene& s) {
    zone_of<BoxCollider>(s, {10.0f, 1.0f, 10.0f}).add_component<Shredder>();
    // Both of the body's colliders enter in the same step; the first entry destroys the body.
    GameObject& pair = s.create_object("pair");
    pair.transform().set_position({0.0f, 1.2f, 0.0f});
    pair.add_component<Rigidbody>();
    pair.add_component<Recorder>();
    for (const float x : {-1.0f, 1.0f}) {
      GameObject& part = s.create_object(x < 0 ? "left" : "right", &pair);
      part.transform().set_local_position({x, 0.0f, 0.0f});
      part.add_component<SphereCollider>();
    }
  });
  // The reference is taken before the run because the object is destroyed during it; looking it up
  // by name afterwards could not tell this.
  Ref<GameObject> pair = object("pair").ref();
  run(1.0f);
  EXPECT_FALSE(pair.alive());
  EXPECT_EQ(recorder("zone").calls.size(), 1u) << "the second part was destroyed with its body";
  // The one body left is the zone's own.
  EXPECT_EQ(physics.body_count(), 1u);
}

// No frame is run between the edits and the queries, so each answer depends on the query bringing
// the world up to date first.
TEST_F(Physics3DTest, RaysAndTapsFindWhatIsThereNow) {
  load([](Scene& s) {
    floor(s);
    GameObject& cam = s.create_object("camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0.0f, 2.0f, -10.0f});
    auto& camera = cam.add_component<Camera>();
    camera.orthographic = false;
    camera.field_of_view = 60.0f;
    GameObject& cube = s.create_object("cube");
    cube.transform().set_position({1.0f, 1.0f, 0.0f});
    cube.transform().set_euler_angles({0.0f, 45.0f, 0.0f});
    cube.add_component<MeshCollider>().set_cube();
    GameObject& mist = s.create_object("mist");  // a trigger between the camera and the cube
    mist.transform().set_position({0.0f, 1.0f, -4.0f});
    mist.add_component<BoxCollider>().size = {8.0f, 8.0f, 1.0f};
    mist.get_component<BoxCollider>()->is_trigger = true;
  });
  const auto down = physics.raycast({5.0f, 10.0f, 5.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(&down->collider->game_object(), &object("floor"));
  EXPECT_NEAR(down->distance, 10.0f, 1e-3f);
  EXPECT_NEAR(down->normal.y, 1.0f, 1e-3f);

  // The floor's top is 0.5 above its centre, so a centre at -3.5 puts the surface at y = -3.
  object("floor").transform().set_position({0.0f, -3.5f, 0.0f});
  const auto lower = physics.raycast({5.0f, 10.0f, 5.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(lower.has_value());
  EXPECT_NEAR(lower->point.y, -3.0f, 1e-3f) << "a static collider moves with its transform";

  // The cube's top is at y = 1.5, so a ray through y = 1.3 hits it, after passing the mist at z =
  // -4. At y = 1.7 the ray clears the cube.
  EXPECT_EQ(physics.object_at_screen_point(screen_of({1.0f, 1.3f, 0.0f})), &object("cube"))
      << "the solid cube, not the trigger in front of it";
  EXPECT_EQ(physics.object_at_screen_point(screen_of({1.0f, 1.7f, -0.2f})), &object("mist"))
      << "above the cube only the trigger";
  object("cube").set_active(false);
  EXPECT_EQ(physics.object_at_screen_point(screen_of({1.0f, 1.3f, 0.0f})), &object("mist"));
  object("mist").set_active(false);
  // The ray falls 0.7 over 10 units of z, so it would take about 71 units to get down to the
  // floor's height of -3, far past the floor's edge. That is why nothing is hit.
  EXPECT_EQ(physics.object_at_screen_point(screen_of({1.0f, 1.3f, 0.0f})), nullptr);
  EXPECT_EQ(physics.raycast_all({1.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}).size(), 1u) << "only the floor";
}

// A mass of 2 separates the modes that divide by mass from those that do not. Gravity and angular
// drag are off so that the applied forces alone explain the velocities.
TEST_F(Physics3DTest, ForceModesAndConstraints) {
  load([](Scene& s) {
    for (const char* name : {"force", "acceleration", "impulse", "velocity_change", "frozen"}) {
      GameObject& o = s.create_object(name);
      auto& rb = o.add_component<Rigidbody>();
      rb.mass = 2.0f;
      rb.use_gravity = false;
      rb.angular_drag = 0.0f;
      o.add_component<SphereCollider>();
      // The count grows with each object, which spaces the bodies 10 units apart along z and keeps
      // them from touching.
      o.transform().set_position({0.0f, 0.0f, 10.0f * static_cast<float>(s.object_count())});
    }
    s.find("frozen")->get_component<Rigidbody>()->constraints =
        RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
  });
  const auto rb = [&](const char* name) { return object(name).get_component<Rigidbody>(); };
  // A force and an acceleration last one step; an impulse and a velocity change act at once.
  rb("force")->add_force({2.0f, 0.0f, 0.0f}, ForceMode::Force);
  rb("acceleration")->add_force({1.0f, 0.0f, 0.0f}, ForceMode::Acceleration);
  rb("impulse")->add_force({2.0f, 0.0f, 0.0f}, ForceMode::Impulse);
  rb("velocity_change")->add_force({1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
  rb("velocity_change")->add_torque({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
  rb("frozen")->add_force({1.0f, 1.0f, 0.0f}, ForceMode::VelocityChange);
  rb("frozen")->add_torque({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
  device.run_frame(0.02f);
  // Force gives 2 / 2 * 0.02 = 0.02 and acceleration 1 * 0.02 = 0.02, while the impulse gives 2 /
  // 2 = 1 whatever the step length.
  EXPECT_NEAR(rb("force")->velocity().x, 2.0f / 2.0f * 0.02f, 1e-5f);
  EXPECT_NEAR(rb("acceleration")->velocity().x, 1.0f * 0.02f, 1e-5f);
  EXPECT_NEAR(rb("impulse")->velocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(rb("velocity_change")->velocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(rb("velocity_change")->angular_velocity().y, 3.0f, 1e-4f);
  // Frozen axes are compared exactly, since a constraint must leave no small remainder; the free y
  // axis still takes its full velocity.
  EXPECT_EQ(rb("frozen")->velocity().x, 0.0f);
  EXPECT_NEAR(rb("frozen")->velocity().y, 1.0f, 1e-5f);
  EXPECT_EQ(rb("frozen")->angular_velocity(), Vec3{0.0f});
  run(0.5f);
  // One frame of 0.02 s and then 0.5 s at speed 1 make 0.52.
  EXPECT_NEAR(object("impulse").transform().position().x, 0.52f, 0.02f);
  EXPECT_EQ(object("frozen").transform().position().x, 0.0f);
}

TEST_F(Physics3DTest, ABallRestingOnTheFloorHearsAStayEveryStepAfterItsEnter) {
  load([](Scene& s) {
    floor(s).add_component<StayCounter>();
    ball(s, "ball", {0.0f, 1.0f, 0.0f}).add_component<StayCounter>();
  });
  // Each frame lasts exactly one fixed step, so frame numbers can stand for physics steps.
  for (int i = 0; i < 50; ++i) device.run_frame(Time::kFixedDeltaTime);
  const auto& ball_side = *object("ball").get_component<StayCounter>();
  ASSERT_GE(ball_side.entered, 0);
  // The enter's own frame has no stay. If the enter came in frame 20 and the last frame were 50,
  // 30 stays would be due.
  EXPECT_EQ(ball_side.collision_stays, device.time().frame_count - ball_side.entered);
  EXPECT_EQ(ball_side.last_stay, device.time().frame_count);
  EXPECT_EQ(object("floor").get_component<StayCounter>()->collision_stays, ball_side.collision_stays);
  EXPECT_EQ(recorder("ball").calls, (std::vector<std::string>{"collision_enter:floor"}));
}

// A static mesh keeps its shape from step to step without being rebuilt; moved, rescaled or given
// other vertices it is where and what its fields say at the next step.
TEST_F(Physics3DTest, AMeshColliderMovedRescaledOrReshapedCollidesWhereItIsNow) {
  load([](Scene& s) {
    GameObject& slab = s.create_object("slab");
    slab.transform().set_local_scale({4.0f, 1.0f, 4.0f});  // top at y = 0.5
    slab.add_component<MeshCollider>().set_cube();
    ball(s, "ball", {0.0f, 3.0f, 0.0f});
  });
  Transform& slab = object("slab").transform();
  const auto ball_y = [&] { return object("ball").transform().position().y; };
  run(2.0f);
  EXPECT_NEAR(ball_y(), 1.0f, 0.05f) << "resting on the top";

  // The ball is at rest by now and has to start falling again when its support moves away, as in
  // the two changes below.
  slab.set_position({0.0f, -2.0f, 0.0f});  // top at -1.5
  run(2.0f);
  EXPECT_NEAR(ball_y(), -1.0f, 0.05f) << "moved";

  slab.set_local_scale({4.0f, 0.5f, 4.0f});  // top at -1.75
  run(2.0f);
  EXPECT_NEAR(ball_y(), -1.25f, 0.05f) << "rescaled";

  auto& mesh = *object("slab").get_component<MeshCollider>();
  // Vertices are in the mesh's local space, so the y scale of 0.5 halves this shift to 0.25 in the
  // world: -1.75 becomes -2.0.
  for (Vec3& v : mesh.vertices) v.y -= 0.5f;  // top at -2.0
  run(2.0f);
  EXPECT_NEAR(ball_y(), -1.5f, 0.05f) << "reshaped";
  // One enter for the first landing and one for each of the three drops.
  EXPECT_EQ(recorder("ball").count("collision_enter:slab"), 4);
}

}  // namespace
}  // namespace qb::platform
