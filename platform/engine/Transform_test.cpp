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

  child.transform().set_parent(&parent.transform());
  expect_near(child.transform().position(), {10, 2, 0});
  expect_near(child.transform().local_position(), {1, 0, 0});

  parent.transform().set_position({0, 0, 0});
  expect_near(child.transform().position(), {0, 2, 0});

  child.transform().set_parent(nullptr, false);
  expect_near(child.transform().position(), {1, 0, 0});

  // No cycles.
  parent.transform().set_parent(&child.transform());
  child.transform().set_parent(&parent.transform());
  EXPECT_EQ(child.transform().parent(), nullptr);
}

TEST(Transform, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 45, 0}, Vec3{0, 0, 270}, Vec3{10, 20, 30}}) {
    expect_near(euler_deg_from_quat(quat_from_euler_deg(e)), e);
  }
  expect_near(quat_from_euler_deg({0, 0, 90}) * Vec3{1, 0, 0}, {0, 1, 0});
}

}  // namespace
}  // namespace qb::platform
