#include "platform/engine/CameraFollow.h"

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

struct CameraFollowTest : ::testing::Test {
  Device d;
  GameObject* target = nullptr;
  GameObject* cam = nullptr;
  CameraFollow* follow = nullptr;

  CameraFollowTest() {
    d.scenes().add(0, "s", [](Scene&) {});
    d.load_scene_now(0);
    target = &d.scene()->create_object("target");
    cam = &d.scene()->create_object("camera");
    cam->add_component<Camera>();
    follow = &cam->add_component<CameraFollow>();
    follow->target = target->ref();
  }
};

// A side-scroller copies x; a climber eases its height towards a clamped goal.
TEST_F(CameraFollowTest, CopyJumpsApproachClosesAFractionAndGoalsAreOffsetAndClamped) {
  cam->transform().set_position({0, 2, -10});
  follow->x = {.mode = FollowMode::Copy};
  follow->y = {.mode = FollowMode::Approach, .offset = 1.0f, .speed = 5.0f, .min = 2.0f, .max = 15.88f};
  target->transform().set_position({7, 11, 3});
  d.run_frame(0.02f);  // the first frame starts the follower and ticks it
  d.run_frame(0.02f);
  Vec3 p = cam->transform().position();
  EXPECT_FLOAT_EQ(p.x, 7.0f);
  EXPECT_NEAR(p.y, 2.0f + (12.0f - 2.0f) * 0.1f * 2.0f - (12.0f - 2.0f) * 0.01f, 1e-4f);  // two steps of 10%
  EXPECT_FLOAT_EQ(p.z, -10.0f) << "a kept axis never moves";

  target->transform().set_position({7, -50, 3});  // below the floor of the clamp
  for (int i = 0; i < 200; ++i) d.run_frame(0.02f);
  EXPECT_NEAR(cam->transform().position().y, 2.0f, 1e-4f);
  target->transform().set_position({7, 100, 3});
  for (int i = 0; i < 200; ++i) d.run_frame(0.02f);
  EXPECT_NEAR(cam->transform().position().y, 15.88f, 1e-3f);
}

TEST_F(CameraFollowTest, ALongFrameLandsOnTheGoalInsteadOfOvershootingAndAGoneTargetFreezesIt) {
  cam->transform().set_position({0, 0, -10});
  follow->x = follow->y = {.mode = FollowMode::Approach, .speed = 8.0f};
  target->transform().set_position({4, -4, 0});
  d.run_frame(0.02f);
  d.run_frame(0.25f);  // 0.25 x 8 = 2: the fraction is clamped to the whole remaining distance
  EXPECT_EQ(cam->transform().position(), (Vec3{4, -4, -10}));

  target->transform().set_position({9, 9, 0});
  d.destroy_immediate(*target);
  d.run_frame(0.02f);
  EXPECT_EQ(cam->transform().position(), (Vec3{4, -4, -10}));
}

// A perspective camera in a 3D scene follows in depth as well.
TEST_F(CameraFollowTest, FollowsAllThreeAxesOfAPerspectiveCamera) {
  cam->get_component<Camera>()->orthographic = false;
  cam->transform().set_position({0, 0, 0});
  follow->x = follow->y = {.mode = FollowMode::Copy};
  follow->z = {.mode = FollowMode::Approach, .offset = -10.0f, .speed = 25.0f};
  target->transform().set_position({1, 2, 30});
  d.run_frame(0.02f);  // 0.02 x 25: half of the way to z = 20
  EXPECT_EQ(cam->transform().position(), (Vec3{1, 2, 10}));
}

// A new round puts the camera on its new target at once: every followed axis lands on its
// clamped goal, a kept axis stays; no target leaves the camera where it is.
TEST_F(CameraFollowTest, SetTargetWithSnapJumpsToTheClampedGoalAtOnce) {
  cam->transform().set_position({0, 0, -10});
  follow->x = {.mode = FollowMode::Approach, .speed = 1.0f};
  follow->y = {.mode = FollowMode::Approach, .offset = 2.0f, .speed = 1.0f, .max = 5.0f};
  GameObject& other = d.scene()->create_object("other");
  other.transform().set_position({4, 8, 3});
  follow->set_target(&other, true);
  EXPECT_EQ(cam->transform().position(), (Vec3{4, 5, -10}));
  follow->set_target(nullptr);
  other.transform().set_position({9, 9, 9});
  follow->snap();
  EXPECT_EQ(cam->transform().position(), (Vec3{4, 5, -10}));
}

}  // namespace
}  // namespace qb::platform
