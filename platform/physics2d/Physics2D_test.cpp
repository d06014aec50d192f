/*
 * Runs the 2D physics binding end to end on small scenes made of components. A load callback
 * builds the scene, stepping frames advances the world, and the checks then read transforms, world
 * queries and the callbacks noted by recorder components. Call lists are often compared whole, so
 * a missing, extra or misplaced callback fails a test just as a wrong pose does. Changes made
 * between frames reach the world at the next step or query, so tests edit components first and
 * then step.
 */
#include "platform/physics2d/Physics2D.h"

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
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::platform {
namespace {

using physics_testing::Recorder;

// Notes the frame of every stay callback (one physics step per frame in these tests).
struct StayRecorder : Component {
  // Frame numbers are kept rather than a count, so comparing with frame_range shows a skipped
  // step, a doubled one and a wrong start or end.
  std::vector<long long> collision_stays;
  std::vector<long long> trigger_stays;
  // Stays -1 until the first collision enter, which lets a test step frames until contact. A later
  // enter overwrites it.
  long long entered = -1;
  // Taken from the latest collision stay only; enters and trigger stays leave it alone.
  Vec3 last_relative_velocity{0.0f};
  void on_collision_enter(const Collision&) override { entered = device().time().frame_count; }
  void on_collision_stay(const Collision& c) override {
    collision_stays.push_back(device().time().frame_count);
    last_relative_velocity = c.relative_velocity;
  }
  void on_trigger_stay(const Collision&) override { trigger_stays.push_back(device().time().frame_count); }
};

// Every frame from `first` to `last`, both included.
std::vector<long long> frame_range(long long first, long long last) {
  std::vector<long long> out;
  // Gives an empty list when last is before first, which equals a recorder that heard nothing.
  for (long long f = first; f <= last; ++f) out.push_back(f);
  return out;
}

class Physics2DTest : public physics_testing::PhysicsSceneTest<Physics2D> {
 protected:
  static GameObject& floor(Scene& s) { return floor_of<BoxCollider2D>(s, 1.0f); }
  // A gravity scale of 0 makes a ball that stays where it is put until something pushes it. The
  // trigger tests rely on this to keep the overlap fixed while other things change.
  static GameObject& ball(Scene& s, const char* name, Vec2 at, float gravity_scale = 1.0f) {
    GameObject& o = recorded<Rigidbody2D, CircleCollider2D>(s, name, {at.x, at.y, 0.0f});
    o.get_component<Rigidbody2D>()->gravity_scale = gravity_scale;
    return o;
  }
};

// Covers the basic loop of building, stepping, writing poses back and reporting contacts, then a
// teleport by game code. The floater shares the scene to show that gravity scale and rotation are
// handled per body.
TEST_F(Physics2DTest, BallFallsAndRestsOnTheFloorAndBothSidesHearTheCollisionOnce) {
  load([](Scene& s) {
    floor(s);
    GameObject& b = ball(s, "ball", {0.0f, 5.0f});
    // The z of 2 has no meaning to the 2D world, so finding it unchanged after the run shows that
    // write-back only replaces what the simulation owns.
    b.transform().set_position({0.0f, 5.0f, 2.0f});
    auto& floater = *ball(s, "floater", {3.0f, 5.0f}, 0.0f).get_component<Rigidbody2D>();
    // Without drag the spin never decays, so 90 degrees per second for 3 seconds gives exactly the
    // 270 degrees expected below.
    floater.angular_drag = 0.0f;
    floater.set_angular_velocity(90.0f);
  });
  run(3.0f);
  const Vec3 p = object("ball").transform().position();
  EXPECT_NEAR(p.y, 0.5f, 0.03f);
  EXPECT_EQ(p.z, 2.0f) << "2D bodies keep the transform's z";
  EXPECT_NEAR(object("ball").get_component<Rigidbody2D>()->velocity().y, 0.0f, 0.05f);
  // Compared exactly: with no gravity and no contact nothing may disturb y, not even by rounding.
  EXPECT_EQ(object("floater").transform().position().y, 5.0f);
  EXPECT_NEAR(object("floater").transform().euler_angles().z, 270.0f, 0.5f);
  EXPECT_NEAR(object("floater").get_component<Rigidbody2D>()->rotation(), 270.0f, 0.5f);

  const Collision& hit = expect_fell_onto_floor(1e-3f);
  EXPECT_TRUE(hit.is_2d);
  EXPECT_EQ(hit.collider.get(), object("ball").get_component<CircleCollider2D>());

  // Game code lifts the resting ball: it jumps there, leaves the floor and lands again.
  object("ball").transform().set_position({4.0f, 3.0f, 2.0f});
  // Only x is checked after this short run, because the ball is already falling again and its y is
  // changing. The longer run that follows gives it time to drop from 3 back to 0.5.
  run(0.1f);
  EXPECT_NEAR(object("ball").get_component<Rigidbody2D>()->position().x, 4.0f, 1e-4f);
  run(1.5f);
  EXPECT_NEAR(object("ball").transform().position().y, 0.5f, 0.03f);
  // The single exit between two enters shows that the jump ended the old contact and that resting
  // produced no repeated enters.
  EXPECT_EQ(recorder("ball").calls, (std::vector<std::string>{"collision_enter:floor", "collision_exit:floor",
                                                              "collision_enter:floor"}));
}

// A collider on a scaled, offset child of a turning body sits where the child's transform says.
TEST_F(Physics2DTest, ChildColliderFollowsTheChildTransformOnATurningBody) {
  load([](Scene& s) {
    GameObject& body = s.create_object("body");
    body.transform().set_position({1.0f, 1.0f, 0.0f});
    // The scale also stretches the arm's offset: its local (1, 0) lies 2 world units from the
    // body's origin, and the circle's centre is 1 more from there along the arm's own x axis.
    body.transform().set_local_scale({2.0f, 2.0f, 1.0f});
    auto& rb = body.add_component<Rigidbody2D>();
    rb.body_type = RigidbodyType2D::Kinematic;
    rb.set_angular_velocity(90.0f);
    GameObject& arm = s.create_object("arm", &body);
    arm.transform().set_local_position({1.0f, 0.0f, 0.0f});
    arm.transform().set_local_euler_angles({0.0f, 0.0f, 30.0f});
    auto& tip = arm.add_component<CircleCollider2D>();
    tip.radius = 0.1f;  // 0.2 after the body's scale
    tip.offset = {0.5f, 0.0f};
  });
  const Transform& arm = object("arm").transform();
  // Probes are given in the arm's local frame and converted with its current transform, so the
  // same numbers stay valid while the body turns. Exactly one hit is required, which also rules
  // out a duplicate.
  const auto found_at = [&](Vec3 local) {
    const Vec3 p = arm.transform_point(local);
    return physics.overlap_point({p.x, p.y}).size() == 1u;
  };
  // Probes at body angles of 0, 45 and 90 degrees; the last run then brings it to 135. The first
  // round queries before any frame has run, so the query itself has to build the bodies.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(found_at({0.5f, 0.0f, 0.0f})) << "after " << i << " half seconds";
    // With the scale of 2, 0.08 is 0.16 world units from the centre and inside the radius of 0.2,
    // while 0.12 is 0.24 and outside. The two probes together pin down both the scaled radius and
    // the offset.
    EXPECT_TRUE(found_at({0.5f, 0.08f, 0.0f}));
    EXPECT_FALSE(found_at({0.5f, 0.12f, 0.0f}));
    EXPECT_FALSE(found_at({0.0f, 0.0f, 0.0f}));
    run(0.5f);
  }
  EXPECT_NEAR(object("body").transform().euler_angles().z, 135.0f, 1.0f);
}

// A waiting kinematic ball is made dynamic and pushed in the same frame (a shot): the push counts.
TEST_F(Physics2DTest, ForceAddedInTheFrameABodyBecomesDynamicIsApplied) {
  load([](Scene& s) {
    ball(s, "ball", {0.0f, 0.0f}, 0.0f).get_component<Rigidbody2D>()->body_type = RigidbodyType2D::Kinematic;
  });
  run(0.1f);
  auto* rb = object("ball").get_component<Rigidbody2D>();
  // The body must already exist in the world as kinematic. Otherwise it would be created dynamic
  // from the start and the change of type would not be tested.
  ASSERT_TRUE(rb->is_built());
  // The type change and the push are both made before the next step. A kinematic body feels no
  // forces, so the new type has to reach the world before the force does.
  rb->body_type = RigidbodyType2D::Dynamic;
  rb->add_force({50.0f, 0.0f});  // 50 N for one 0.02 s step on 1 kg: 1 unit/s
  rb->add_torque(1.0f);
  device.run_frame(0.02f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
  EXPECT_GT(rb->angular_velocity(), 0.0f);
}

// The wall has no Rigidbody2D, so nothing but its transform tells the world that it moved.
TEST_F(Physics2DTest, MovingAStaticColliderTransformMovesItInTheWorld) {
  load([](Scene& s) {
    GameObject& wall = s.create_object("wall");
    wall.transform().set_position({8.0f, 0.0f, 0.0f});
    wall.add_component<BoxCollider2D>().size = {1.0f, 4.0f};
    wall.add_component<Recorder>();
    ball(s, "ball", {0.0f, 0.0f}, 0.0f).get_component<Rigidbody2D>()->set_velocity({4.0f, 0.0f});
  });
  // The ball covers about 0.8 units here, so it is still well short of x = 3 when the wall arrives
  // there.
  run(0.2f);
  object("wall").transform().set_position({3.0f, 0.0f, 0.0f});
  run(1.5f);
  // Tells the new place from the old one: the moved wall has its near face at 2.5, while at x = 8
  // the face would be at 7.5, and a ball at 4 units per second would not have reached it after 1.7
  // seconds.
  EXPECT_EQ(recorder("ball").count("collision_enter:wall"), 1);
  EXPECT_LT(object("ball").transform().position().x, 2.5f) << "stopped by the wall where it is now";
}

// Moves its kinematic body one step's worth to the right every physics tick.
struct Slider : Component {
  float speed = 5.0f;  // units/s
  void fixed_update() override {
    auto* rb = game_object().get_component<Rigidbody2D>();
    // The target is relative to the body's present position, so each tick asks for 0.1 units at
    // the default speed. The 0.02 has to match the fixed step for speed to mean units per second.
    rb->move_position(rb->position() + Vec2{speed * 0.02f, 0.0f});
  }
};

// The trigger sits on a child without a body of its own, so it has to travel with the parent's
// body. The ball waits at the net's height, in its path.
TEST_F(Physics2DTest, KinematicBasketMovedByMovePositionCarriesItsTriggerAlong) {
  load([](Scene& s) {
    GameObject& basket = s.create_object("basket");
    basket.transform().set_position({-4.0f, 0.0f, 0.0f});
    basket.add_component<Rigidbody2D>().body_type = RigidbodyType2D::Kinematic;
    basket.add_component<Slider>();
    GameObject& net = s.create_object("net", &basket);
    net.transform().set_local_position({0.0f, 1.0f, 0.0f});
    net.add_component<BoxCollider2D>().is_trigger = true;
    net.add_component<Recorder>();
    ball(s, "ball", {0.0f, 1.0f}, 0.0f);
  });
  // After half a second the basket is near x = -1.5, which leaves the net's right edge near -1 and
  // the ball's left edge at -0.5, so nothing may have been reported yet.
  run(0.5f);
  EXPECT_TRUE(recorder("ball").calls.empty());
  const float x = object("basket").transform().position().x;
  // The tolerance of 0.15 allows for one step of 0.1 units more or less.
  EXPECT_NEAR(x, -4.0f + 5.0f * 0.5f, 0.15f) << "the transform follows the gliding body";
  run(0.3f);
  EXPECT_EQ(recorder("ball").calls, (std::vector<std::string>{"trigger_enter:net"}));
  EXPECT_EQ(recorder("net").calls, (std::vector<std::string>{"trigger_enter:ball"}));
  EXPECT_NEAR(object("ball").transform().position().x, 0.0f, 1e-4f) << "a trigger pushes nothing";
}

// The zone carries two triggers on one object, and each has its own contact with the ball. The
// ball's near edge is at x = 1.5, so a shape reaches it once it extends beyond that.
TEST_F(Physics2DTest, ChangingSizesAtRunTimeChangesContactsWithoutEchoes) {
  load([](Scene& s) {
    GameObject& zone = s.create_object("zone");
    zone.add_component<CircleCollider2D>().is_trigger = true;
    zone.add_component<BoxCollider2D>().is_trigger = true;
    zone.get_component<BoxCollider2D>()->size = {0.1f, 0.1f};
    zone.add_component<Recorder>();
    ball(s, "ball", {2.0f, 0.0f}, 0.0f);
  });
  auto* circle = object("zone").get_component<CircleCollider2D>();
  auto* box = object("zone").get_component<BoxCollider2D>();
  Recorder& r = recorder("ball");
  run(0.1f);
  EXPECT_TRUE(r.calls.empty());

  circle->radius = 1.8f;  // reaches the ball
  device.run_frame(0.02f);
  ASSERT_EQ(r.calls, (std::vector<std::string>{"trigger_enter:zone"}));
  // Both triggers belong to the same object, so the name in the call list cannot tell them apart;
  // the collider reference can.
  EXPECT_EQ(r.collisions.back().other_collider.get(), circle);

  // Growing in place and a non-uniform resize (the box is rebuilt) while touching: no echoes.
  circle->radius = 1.9f;
  device.run_frame(0.02f);
  box->size = {5.0f, 1.0f};
  device.run_frame(0.02f);
  box->size = {5.0f, 2.0f};
  device.run_frame(0.02f);
  // The second enter belongs to the box, whose half width of 2.5 now passes 1.5. Neither the
  // circle's growth nor the box's change of height from 1 to 2 may add a call.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"trigger_enter:zone", "trigger_enter:zone"}));

  circle->radius = 0.5f;
  // The half width falls to 0.5, so both triggers lose the ball in the same step and two exits are
  // due, even though one shape is replaced by a new one.
  box->size = {1.0f, 6.0f};  // rebuilt and no longer reaching the ball
  device.run_frame(0.02f);
  EXPECT_EQ(r.count("trigger_exit:zone"), 2);
  run(0.2f);
  EXPECT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(recorder("zone").calls.size(), 4u);
}

// A pair is either a collision or a trigger contact, so a switch has to close the old kind before
// opening the new one.
TEST_F(Physics2DTest, TogglingIsTriggerWhileTouchingSwitchesTheKindOfContact) {
  load([](Scene& s) {
    floor(s);
    ball(s, "ball", {0.0f, 0.5f});
  });
  run(0.2f);
  Recorder& r = recorder("ball");
  ASSERT_EQ(r.calls, (std::vector<std::string>{"collision_enter:floor"}));
  auto* collider = object("ball").get_component<CircleCollider2D>();
  collider->is_trigger = true;
  // A single step is enough, and more would spoil the test: as a trigger the ball is no longer
  // held up and sinks into the floor until it is made solid again.
  device.run_frame(0.02f);
  collider->is_trigger = false;
  device.run_frame(0.02f);
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"collision_enter:floor", "collision_exit:floor", "trigger_enter:floor",
                                      "trigger_exit:floor", "collision_enter:floor"}));
  EXPECT_EQ(recorder("floor").calls.size(), 5u);
}

// Removal is silent, but coming back counts as a new contact. A listener that pairs enters with
// exits therefore sees three enters and no exit here.
TEST_F(Physics2DTest, DisablingOrHidingRemovesWithoutExitAndReturningEntersAgain) {
  load([](Scene& s) {
    GameObject& zone = s.create_object("zone");
    zone.add_component<BoxCollider2D>().is_trigger = true;
    zone.add_component<Recorder>();
    ball(s, "ball", {0.0f, 0.0f}, 0.0f);
  });
  run(0.1f);
  Recorder& r = recorder("zone");
  ASSERT_EQ(r.calls, (std::vector<std::string>{"trigger_enter:ball"}));

  object("ball").get_component<CircleCollider2D>()->set_enabled(false);
  run(0.1f);
  EXPECT_EQ(r.calls.size(), 1u) << "no exit for a disabled collider";
  object("ball").get_component<CircleCollider2D>()->set_enabled(true);
  run(0.1f);
  EXPECT_EQ(r.count("trigger_enter:ball"), 2);

  object("ball").set_active(false);
  run(0.1f);
  EXPECT_EQ(r.calls.size(), 2u);
  // The ball also sits at the origin, so a second hit would mean that the hidden object was still
  // in the world.
  EXPECT_TRUE(physics.overlap_point({0.0f, 0.0f}).size() == 1u) << "only the zone is left";
  object("ball").set_active(true);
  run(0.1f);
  EXPECT_EQ(r.count("trigger_enter:ball"), 3);
  EXPECT_EQ(r.count("trigger_exit:ball"), 0);
}

// Destroys whatever enters, at once or at the end of the frame.
struct Shredder : Component {
  bool immediate = true;
  void on_trigger_enter(const Collision& c) override {
    // The reference can be empty once its object is gone, so it is tested before use.
    if (!c.other) return;
    if (immediate) {
      // The object disappears while the step's callbacks are still being delivered, so the
      // delivery must cope with colliders that vanish under it.
      device().destroy_immediate(*c.other);
    } else {
      c.other->destroy();
    }
  }
};

// Runs the same scene with both ways of destroying, because one removes the victim during delivery
// and the other leaves it alive until the frame ends.
TEST_F(Physics2DTest, DestroyingTheOtherObjectInsideTriggerEnterIsSafe) {
  for (const bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "destroy_immediate" : "destroy at the end of the frame");
    load([&](Scene& s) {
      floor(s);
      GameObject& zone = s.create_object("zone");
      zone.transform().set_position({0.0f, 2.0f, 0.0f});
      zone.transform().set_local_scale({10.0f, 1.0f, 1.0f});
      zone.add_component<BoxCollider2D>().is_trigger = true;
      zone.add_component<Recorder>();  // before the shredder, so it still sees the victim
      zone.add_component<Shredder>().immediate = immediate;
      // Two balls cross into the zone in the same step; one sits on a parent body with a second
      // collider that touches the floor in that step too.
      ball(s, "a", {-1.0f, 3.0f});
      GameObject& b = ball(s, "b", {1.0f, 3.0f});
      GameObject& foot = s.create_object("foot", &b);
      foot.transform().set_local_position({0.0f, -2.2f, 0.0f});
      foot.add_component<CircleCollider2D>().radius = 0.3f;
    });
    // Taken before the run as references that can report a dead object; a plain pointer could not
    // be asked afterwards.
    Ref<GameObject> a = object("a").ref();
    Ref<GameObject> b = object("b").ref();
    run(1.0f);
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
    const Recorder& zone = recorder("zone");
    EXPECT_EQ(zone.count("trigger_enter:a"), 1);
    EXPECT_EQ(zone.count("trigger_enter:b"), 1);
    EXPECT_EQ(zone.count("trigger_exit:a") + zone.count("trigger_exit:b"), 0)
        << "destroyed objects leave silently";
    run(0.2f);
    // Counts bodies rather than objects, so a body left behind by a ball or by the foot would show
    // here.
    EXPECT_EQ(physics.body_count(), 2u) << "the floor and the zone are left";
  }
}

// The layers overlap on purpose: a trigger at z = 0, a solid box at z = 0 and a solid backdrop at
// z = 5, seen from z = -10. Taps then show which rule decides at each point.
TEST_F(Physics2DTest, TapFindsTheTopmostSolidObjectUnderTheScreenPoint) {
  load([](Scene& s) {
    GameObject& cam = s.create_object("camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0.0f, 0.0f, -10.0f});
    cam.add_component<Camera>().orthographic_size = 8.0f;
    // The destroy zone covers the top of the screen, the balloon floats inside it.
    GameObject& zone = s.create_object("zone");
    zone.transform().set_position({0.0f, 6.0f, 0.0f});
    zone.add_component<BoxCollider2D>().size = {20.0f, 4.0f};
    zone.get_component<BoxCollider2D>()->is_trigger = true;
    GameObject& sky = s.create_object("sky");  // a large solid backdrop behind everything
    sky.transform().set_position({0.0f, 0.0f, 5.0f});
    sky.add_component<BoxCollider2D>().size = {30.0f, 30.0f};
    GameObject& balloon = s.create_object("balloon");
    balloon.transform().set_position({2.0f, 5.5f, 0.0f});
    balloon.transform().set_local_scale({1.5f, 2.0f, 1.0f});
    balloon.add_component<BoxCollider2D>();
    balloon.add_component<Rigidbody2D>().body_type =
        RigidbodyType2D::Kinematic;  // the backdrop would push a dynamic one
  });
  run(0.1f);
  // The scale makes the balloon 1.5 by 2 units, so it spans x 1.25 to 2.75 and y 4.5 to 6.5. The
  // point lies near its corner and would miss an unscaled box.
  EXPECT_EQ(physics.object_at_screen_point(screen_of({2.6f, 6.3f, 0.0f})), &object("balloon"))
      << "inside the scaled box";
  // The trigger zone is nearer the camera than the backdrop here, yet being solid counts before
  // depth.
  EXPECT_EQ(physics.object_at_screen_point(screen_of({3.0f, 5.5f, 0.0f})), &object("sky"))
      << "beyond the balloon's scaled width: the backdrop, never the trigger";
  // A ray starting inside the backdrop passes through it and meets the balloon's bottom.
  const auto up = physics.raycast({2.0f, 0.0f}, {0.0f, 1.0f});
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(&up->collider->game_object(), &object("balloon"));
  // The ray starts at y = 0 and the balloon's bottom is at 4.5. The zone begins at y = 4, so a
  // shorter distance would mean that the trigger was not skipped.
  EXPECT_NEAR(up->distance, 4.5f, 0.02f);
  EXPECT_NEAR(up->normal.y, -1.0f, 1e-4f);

  // No frame runs between hiding an object and the next tap, so the query has to bring the world
  // up to date itself.
  object("sky").set_active(false);
  EXPECT_EQ(physics.object_at_screen_point(screen_of({3.0f, 5.5f, 0.0f})), &object("zone"))
      << "a trigger when nothing solid is there";
  object("balloon").set_active(false);
  EXPECT_EQ(physics.object_at_screen_point(screen_of({2.0f, 5.5f, 0.0f})), &object("zone"));
  EXPECT_EQ(physics.object_at_screen_point(screen_of({0.0f, -5.0f, 0.0f})), nullptr);
}

TEST_F(Physics2DTest, SceneReloadDropsTheWorldAndRebuildsFromTheNewScene) {
  load([](Scene& s) {
    floor(s);
    ball(s, "ball", {0.0f, 2.0f});
  });
  run(0.1f);
  EXPECT_EQ(physics.body_count(), 2u);
  device.load_scene_now(0);
  // The world goes with the old scene and is not created again until something needs it, here the
  // next step.
  EXPECT_EQ(physics.world(), nullptr);
  run(1.5f);
  EXPECT_NE(physics.world(), nullptr);
  // Old bodies carried over into the new world would raise the count above 2.
  EXPECT_EQ(physics.body_count(), 2u);
  // The recorder is looked up again because the reload replaced the objects; it holds only what
  // the new ball heard.
  EXPECT_EQ(recorder("ball").calls, (std::vector<std::string>{"collision_enter:floor"}));
}

// A character standing on a platform that slides along: it is told every step that it still
// touches, from the step after it landed until the step it leaves.
TEST_F(Physics2DTest, CollisionStayComesEveryStepWhileTouchingAMovingPlatformAndStopsAtTheExit) {
  load([](Scene& s) {
    GameObject& pad = s.create_object("pad");
    pad.transform().set_local_scale({6.0f, 0.5f, 1.0f});
    pad.add_component<Rigidbody2D>().body_type = RigidbodyType2D::Kinematic;
    pad.add_component<BoxCollider2D>();
    pad.add_component<StayRecorder>();
    GameObject& hero = s.create_object("hero");
    hero.transform().set_position({0.0f, 1.0f, 0.0f});
    hero.transform().set_local_scale({0.5f, 0.5f, 1.0f});
    // Keeps the box upright, so that tipping cannot interrupt the contact.
    hero.add_component<Rigidbody2D>().freeze_rotation = true;
    hero.add_component<BoxCollider2D>();
    hero.add_component<StayRecorder>();
  });
  auto* pad = object("pad").get_component<Rigidbody2D>();
  auto& hero = *object("hero").get_component<StayRecorder>();
  auto& pad_side = *object("pad").get_component<StayRecorder>();
  // The hero has 0.5 units to fall, from a bottom at 0.75 to the pad's top at 0.25. The limit of
  // 60 frames ends the loop if it never lands, and the assertion below then reports it.
  for (int i = 0; i < 60 && hero.entered < 0; ++i) device.run_frame(Time::kFixedDeltaTime);
  ASSERT_GE(hero.entered, 0);
  EXPECT_TRUE(hero.collision_stays.empty()) << "no stay in the step of the enter";
  for (int i = 0; i < 50; ++i) {
    pad->move_position(pad->position() + Vec2{0.02f, 0.0f});  // 1 unit per second
    device.run_frame(Time::kFixedDeltaTime);
  }
  const long long now = device.time().frame_count;
  // The whole range has to match, so a single missed or doubled stay fails, as does one in the
  // frame of the enter.
  EXPECT_EQ(hero.collision_stays, frame_range(hero.entered + 1, now));
  EXPECT_EQ(pad_side.collision_stays, hero.collision_stays) << "both sides hear it";
  const Vec2 relative = object("hero").get_component<Rigidbody2D>()->velocity() - pad->velocity();
  EXPECT_NEAR(hero.last_relative_velocity.x, relative.x, 1e-4f) << "this side's velocity minus the other's";
  EXPECT_NEAR(hero.last_relative_velocity.x, 1.0f, 0.05f) << "friction carries it along at the pad's speed";
  EXPECT_TRUE(hero.trigger_stays.empty());

  object("hero").transform().set_position({0.0f, 5.0f, 0.0f});  // lifted off
  // Two frames after the lift the hero is still far above the pad, so a stay newer than `now`
  // could only come from the contact that has ended.
  device.run_frame(Time::kFixedDeltaTime);
  device.run_frame(Time::kFixedDeltaTime);
  EXPECT_EQ(hero.collision_stays.back(), now) << "no stay after it stopped touching";
}

TEST_F(Physics2DTest, TriggerStayComesEveryStepInsideAndNotForADisabledCollider) {
  load([](Scene& s) {
    zone_of<BoxCollider2D, StayRecorder>(s, {4.0f, 4.0f, 1.0f});
    ball(s, "ball", {0.0f, 0.0f}, 0.0f).add_component<StayRecorder>();
  });
  auto& zone = *object("zone").get_component<StayRecorder>();
  for (int i = 0; i < 10; ++i) device.run_frame(Time::kFixedDeltaTime);
  ASSERT_FALSE(zone.trigger_stays.empty());
  // The range starts at the first stay actually heard, so the test demands no gaps without fixing
  // the frame in which the overlap begins.
  EXPECT_EQ(zone.trigger_stays, frame_range(zone.trigger_stays.front(), device.time().frame_count));
  EXPECT_EQ(object("ball").get_component<StayRecorder>()->trigger_stays, zone.trigger_stays);

  object("ball").get_component<CircleCollider2D>()->set_enabled(false);
  const size_t before = zone.trigger_stays.size();
  for (int i = 0; i < 5; ++i) device.run_frame(Time::kFixedDeltaTime);
  // The ball is still at the zone's centre; only its collider is off, so unchanged counts show
  // that the contact is really gone.
  EXPECT_EQ(zone.trigger_stays.size(), before);
}

}  // namespace
}  // namespace qb::platform
