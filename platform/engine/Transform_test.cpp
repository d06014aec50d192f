/*
 * Checks world and local conversion, re-parenting, Euler angles and orbiting, comparing floats
 * within 1e-4. Tests that need objects first load an empty scene, since the scene creates them.
 */
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldValuesFollowTheParentAndReparentingKeepsTheWorldPosition) {
  Device d;
  d.scenes().add(0, "s", [](Scene&) {});
  d.load_scene_now(0);
  GameObject& parent = d.scene()->create_object("parent");
  GameObject& child = d.scene()->create_object("child");
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_euler_angles({0, 0, 90});
  parent.transform().set_local_scale({2, 2, 2});
  child.transform().set_position({10, 2, 0});

  // The child sits (0, 2, 0) from the parent; undoing the 90 degree turn gives (2, 0, 0), and
  // undoing the scale of 2 gives (1, 0, 0).
  child.transform().set_parent(&parent.transform());
  expect_near(child.transform().position(), {10, 2, 0});
  expect_near(child.transform().local_position(), {1, 0, 0});

  parent.transform().set_position({0, 0, 0});
  expect_near(child.transform().position(), {0, 2, 0});

  // Without keep_world the local (1, 0, 0) is left as it was and now reads as the world position.
  child.transform().set_parent(nullptr, false);
  expect_near(child.transform().position(), {1, 0, 0});

  // No cycles.
  parent.transform().set_parent(&child.transform());
  // The parent now hangs under the child, so this call is refused and the child stays a root.
  child.transform().set_parent(&parent.transform());
  EXPECT_EQ(child.transform().parent(), nullptr);
}

TEST(Transform, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 45, 0}, Vec3{0, 0, 270}, Vec3{10, 20, 30}}) {
    expect_near(euler_deg_from_quat(quat_from_euler_deg(e)), e);
  }
  // Pins the direction of a positive turn, which a round trip alone would not show.
  expect_near(quat_from_euler_deg({0, 0, 90}) * Vec3{1, 0, 0}, {0, 1, 0});
}

// Stack builder's camera circling the tower after a miss.
TEST(Transform, RotateAroundCirclesAPointKeepingTheDistanceAndTurnsTheRotationWithIt) {
  Device d;
  d.scenes().add(0, "s", [](Scene&) {});
  d.load_scene_now(0);
  GameObject& cam = d.scene()->create_object("camera");
  cam.transform().set_position({-1, 3, -1});
  cam.transform().set_euler_angles({45, 45, 0});
  const Vec3 forward = cam.transform().forward();

  cam.transform().rotate_around({0, 0, 0}, {0, 1, 0}, 90.0f);
  expect_near(cam.transform().position(), {-1, 3, 1});
  expect_near(cam.transform().euler_angles(), {45, 135, 0});  // the same turn as a euler y of 90
  expect_near(cam.transform().forward(), quat_from_euler_deg({0, 90, 0}) * forward);

  // Four turns of 67.5 complete the circle; the axis of length 2 shows that its length doesn't
  // matter.
  for (int i = 0; i < 4; ++i) cam.transform().rotate_around({0, 0, 0}, {0, 2, 0}, 67.5f);  // 270 more
  expect_near(cam.transform().position(), {-1, 3, -1});
  cam.transform().rotate_around({5, 0, 0}, {0, 0, 0}, 30.0f);
  expect_near(cam.transform().position(), {-1, 3, -1});
}

}  // namespace
}  // namespace qb::platform
