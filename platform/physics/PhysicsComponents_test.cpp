// Component cases whose rule is the same in both dimensions, run once for each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/testing/PhysicsSceneTest.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"

namespace qb::platform {
namespace {

using physics_testing::Recorder;

// The components of one dimension, and how a case sets what differs between them.
struct Flat {
  using Physics = Physics2D;
  using Body = Rigidbody2D;
  using Box = BoxCollider2D;
  using Ball = CircleCollider2D;
  static void float_free(Body& rb) { rb.gravity_scale = 0.0f; }
  static void set_speed_x(Body& rb, float x) { rb.set_velocity({x, 0.0f}); }
};

struct Solid {
  using Physics = Physics3D;
  using Body = Rigidbody;
  using Box = BoxCollider;
  using Ball = SphereCollider;
  static void float_free(Body& rb) { rb.use_gravity = false; }
  static void set_speed_x(Body& rb, float x) { rb.set_velocity({x, 0.0f, 0.0f}); }
};

template <class Dim>
class PhysicsComponents : public physics_testing::PhysicsSceneTest<typename Dim::Physics> {};

using Dimensions = ::testing::Types<Flat, Solid>;
TYPED_TEST_SUITE(PhysicsComponents, Dimensions);

// The ball's body is on its root and its collider on a child: both objects hear, as does the zone.
TYPED_TEST(PhysicsComponents, TriggerEnterAndExitReachBothObjectsOfEachSideExactlyOnce) {
  using Dim = TypeParam;
  this->load([](Scene& s) {
    GameObject& zone = s.create_object("zone");
    zone.transform().set_position({3.0f, 0.0f, 0.0f});
    zone.add_component<typename Dim::Box>().is_trigger = true;
    zone.add_component<Recorder>();

    GameObject& root = s.create_object("ball");
    auto& rb = root.add_component<typename Dim::Body>();
    Dim::float_free(rb);
    Dim::set_speed_x(rb, 5.0f);  // before the body exists
    root.add_component<Recorder>();
    GameObject& shell = s.create_object("shell", &root);
    shell.add_component<typename Dim::Ball>().radius = 0.25f;
    shell.add_component<Recorder>();
  });
  this->run(1.5f);
  EXPECT_GT(this->object("ball").transform().position().x, 6.0f);
  for (const char* side : {"ball", "shell"}) {
    EXPECT_EQ(this->recorder(side).calls,
              (std::vector<std::string>{"trigger_enter:zone", "trigger_exit:zone"}))
        << side;
  }
  EXPECT_EQ(this->recorder("zone").calls,
            (std::vector<std::string>{"trigger_enter:shell", "trigger_exit:shell"}));
}

}  // namespace
}  // namespace qb::platform
