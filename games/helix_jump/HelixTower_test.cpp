// The tower's physics on its own: bounces, the fall through every gap, and no tunnelling.
#include "games/helix_jump/HelixTower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "games/helix_jump/HilexJumpPlatform.h"
#include "games/helix_jump/HilexROD.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/physics3d/Rigidbody.h"

namespace qb::games::helix_jump {
namespace {

using namespace qb::platform;

constexpr float kFrame = 0.02f;  // one physics step a frame
constexpr float kGravity = 9.81f;

struct Tower : ::testing::Test {
  Device device;
  Physics3D& physics = device.add_subsystem<Physics3D>(device);
  TowerShape shape;
  HilexROD* rod = nullptr;

  void build(int platforms) {
    shape.platforms = platforms;
    device.templates().add("ball", [this](GameObject& root) {
      build_ball(root, shape, make_material({1, 0, 0, 1}));
    });
    device.scenes().replace(0, "tower", [this](Scene& s) {
      TowerLook look;
      look.rod = look.platform_a = look.platform_b = look.last = make_material({1, 1, 1, 1});
      rod = &build_tower(s, shape, look);
    });
    ASSERT_TRUE(device.load_scene_now(0));
    device.run_frame(kFrame);
  }
  // The ball's path: on the near side of the rod, in the middle of the rings.
  Vec3 on_path(float y) const { return {0.0f, y, -shape.ring_middle()}; }
  float top_of(int i) const { return shape.platform_y(i) + 0.5f * shape.thickness; }
  GameObject* drop(Vec3 at, float speed_down) {
    GameObject* ball = device.instantiate("ball", at);
    ball->get_component<Rigidbody>()->set_velocity({0.0f, -speed_down, 0.0f});
    return ball;
  }
  // Turns platform i so that its gap is under the ball's path.
  void open(int i) {
    GameObject& p = rod->Platforms[static_cast<size_t>(i)]->game_object();
    // The gap is centred on the platform's +x; the path is at -90 degrees from +x towards +z, and a
    // turn of +d about y moves angles by -d.
    p.transform().set_local_rotation(quat_from_euler_deg({0.0f, 90.0f, 0.0f}));
  }
};

TEST_F(Tower, TheSpacingKeepsEveryBounceUnderTheTriggerAbove) {
  const float rise = 5.0f * 5.0f / (2.0f * kGravity);  // BallJumpForce 5 on a 1 kg ball
  EXPECT_TRUE(tower_fits(shape, rise));
  TowerShape tight = shape;
  tight.spacing = 2.5f;
  EXPECT_FALSE(tower_fits(tight, rise));
}

TEST_F(Tower, ABallBouncesToTheSameHeightWhateverItsFallAndItsTurn) {
  build(6);
  struct Case {
    float above;  // drop height over the top platform's surface
    float tilt;   // degrees the ball is turned when it appears
  };
  const Case cases[] = {{0.5f, 0.0f}, {2.0f, 0.0f}, {2.0f, 70.0f}, {4.0f, 135.0f}};
  float first_apex = 0.0f;
  for (const Case& c : cases) {
    GameObject* ball = device.instantiate("ball", on_path(top_of(0) + shape.ball_radius + c.above),
                                          quat_from_euler_deg({c.tilt, 0.0f, 0.5f * c.tilt}));
    float apex = -1e9f;
    bool bounced = false;
    for (int f = 0; f < 160; ++f) {
      device.run_frame(kFrame);
      const Vec3 v = ball->get_component<Rigidbody>()->velocity();
      if (v.y > 0.5f) bounced = true;
      if (bounced) apex = std::max(apex, ball->transform().position().y);
      EXPECT_NEAR(ball->transform().position().x, 0.0f, 1e-3f) << "the bounce is straight up";
      EXPECT_NEAR(ball->transform().position().z, -shape.ring_middle(), 1e-3f);
    }
    ASSERT_TRUE(bounced) << c.above;
    const float rise = apex - (top_of(0) + shape.ball_radius);
    EXPECT_NEAR(rise, 25.0f / (2.0f * kGravity), 0.15f) << "drop " << c.above << ", tilt " << c.tilt;
    if (first_apex == 0.0f) first_apex = apex;
    EXPECT_NEAR(apex, first_apex, 0.05f);
    device.destroy(*ball);
    device.run_frame(kFrame);
  }
}

TEST_F(Tower, ABallFallsThroughEveryOpenGapBreakingEachPlatformOnceAndStopsOnTheLast) {
  build(8);
  for (int i = 0; i < 7; ++i) open(i);
  GameObject* ball = drop(on_path(top_of(0) + 1.5f), 0.0f);
  const Ref<GameObject> ref = ball->ref();
  for (int f = 0; f < 400 && ref; ++f) device.run_frame(kFrame);
  EXPECT_FALSE(ref) << "the last platform takes the ball";
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(rod->Platforms[static_cast<size_t>(i)]->broken()) << i;
  EXPECT_FALSE(rod->Platforms[7]->broken());
  rod->StartNewgame();
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(rod->Platforms[static_cast<size_t>(i)]->broken()) << "whole again";
}

// A ball dropped onto any platform of a 50-platform tower at the speed of a fall down the whole
// tower, at every phase of the physics step, lands on it and bounces: it never passes through.
TEST_F(Tower, AFastBallNeverPassesThroughASolidPlatform) {
  build(50);
  const float fall = shape.platform_y(0) - shape.platform_y(49) + 4.0f;
  const float top_speed = std::sqrt(2.0f * kGravity * fall);
  const float step = 0.02f;
  for (int i = 0; i < 49; ++i) {
    for (float speed : {top_speed, 1.5f * top_speed}) {
      for (float phase : {0.0f, 0.5f}) {
        const float start = top_of(i) + shape.ball_radius + 0.05f + phase * speed * step;
        GameObject* ball = drop(on_path(start), speed);
        float lowest = start;
        bool bounced = false;
        for (int f = 0; f < 20 && !bounced; ++f) {
          device.run_frame(kFrame);
          lowest = std::min(lowest, ball->transform().position().y);
          bounced = ball->get_component<Rigidbody>()->velocity().y > 0.0f;
        }
        EXPECT_TRUE(bounced) << "platform " << i << ", speed " << speed << ", phase " << phase;
        EXPECT_GT(lowest, top_of(i)) << "platform " << i << ", speed " << speed << ", phase " << phase;
        device.destroy(*ball);
        device.run_frame(kFrame);
      }
    }
  }
}

}  // namespace
}  // namespace qb::games::helix_jump
