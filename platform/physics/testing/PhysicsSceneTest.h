#pragma once
// Test rig for the physics components of either dimension: a device with one physics subsystem, a
// scene built by a function, frames run at 60 per second, objects found by name, and a component
// that notes every contact callback its object hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform::physics_testing {

inline constexpr float kFrame = 1.0f / 60.0f;

// Notes every contact callback as "kind:other object".
struct Recorder : Component {
  std::vector<std::string> calls;
  std::vector<Collision> collisions;
  void on_collision_enter(const Collision& c) override { note("collision_enter", c); }
  void on_collision_exit(const Collision& c) override { note("collision_exit", c); }
  void on_trigger_enter(const Collision& c) override { note("trigger_enter", c); }
  void on_trigger_exit(const Collision& c) override { note("trigger_exit", c); }
  void note(const char* kind, const Collision& c) {
    calls.push_back(std::string(kind) + ":" + (c.other ? c.other->name() : "<gone>"));
    collisions.push_back(c);
  }
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

template <class Physics>
class PhysicsSceneTest : public ::testing::Test {
 protected:
  PhysicsSceneTest() : physics(device.add_subsystem<Physics>(device)) {}

  void load(std::function<void(Scene&)> build) {
    device.scenes().replace(0, "test", std::move(build));
    ASSERT_TRUE(device.load_scene_now(0));
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) device.run_frame(kFrame);
  }
  GameObject& object(const char* name) const {
    GameObject* o = device.scene()->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  Recorder& recorder(const char* name) const { return *object(name).template get_component<Recorder>(); }

  // Where the main camera shows a world point, in screen pixels.
  Vec2 screen_of(Vec3 world) const {
    const Vec3 p = Camera::main(device)->world_to_screen_point(world);
    return {p.x, p.y};
  }

  // The ball fell onto the floor: each of them heard one collision enter, and the ball's contact
  // has the normal up out of the floor (within `normal_tolerance`), the point on its top and the
  // ball falling relative to it.
  const Collision& expect_fell_onto_floor(float normal_tolerance) const {
    EXPECT_EQ(recorder("ball").calls, (std::vector<std::string>{"collision_enter:floor"}));
    EXPECT_EQ(recorder("floor").calls, (std::vector<std::string>{"collision_enter:ball"}));
    const Collision& hit = recorder("ball").collisions.front();
    EXPECT_NEAR(hit.normal.y, 1.0f, normal_tolerance) << "from the floor towards the ball";
    EXPECT_LT(hit.relative_velocity.y, -1.0f) << "the ball was falling onto the floor";
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    return hit;
  }

  // An object at `at` with these components, in this order, and a Recorder.
  template <class... Components>
  static GameObject& recorded(Scene& s, const char* name, Vec3 at) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(at);
    (o.template add_component<Components>(), ...);
    o.template add_component<Recorder>();
    return o;
  }
  // A trigger box named "zone", sized through its scale, heard by a `Listener`.
  template <class Box, class Listener = Recorder>
  static GameObject& zone_of(Scene& s, Vec3 scale) {
    GameObject& o = s.create_object("zone");
    o.transform().set_local_scale(scale);
    o.template add_component<Box>().is_trigger = true;
    o.template add_component<Listener>();
    return o;
  }
  // A 20 x 1 floor (as deep as `depth`) whose top is at y = 0, sized through its scale.
  template <class Box>
  static GameObject& floor_of(Scene& s, float depth) {
    GameObject& o = recorded<Box>(s, "floor", {0.0f, -0.5f, 0.0f});
    o.transform().set_local_scale({20.0f, 1.0f, depth});
    return o;
  }

  Device device;
  Physics& physics;
};

}  // namespace qb::platform::physics_testing
