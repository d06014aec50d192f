/*
 * Runs the input subsystem inside a device, or alone in the last test, and checks what game code
 * reads from it. Pointer and key events are queued and take effect in the next run_frame, so most
 * tests feed events, run a frame, then read. Scripted joystick values and on-screen controls can
 * be read at once, without a frame between. The tap tests rely on the fixture's scene, whose one
 * object carries a component that counts taps.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

// At this step 10 frames make 1/6 s and 30 make half a second, the times the axis and joystick
// tests are worked out from.
constexpr float kFrame = 1.0f / 60.0f;

// Both callbacks draw numbers from the one counter behind `order`, so the smaller number ran
// first. With `order` null only the taps are counted.
struct TapCounter : Component {
  int taps = 0;
  int* order = nullptr;
  int tapped_at = -1;
  int updated_at = -1;
  void on_tap() override {
    ++taps;
    if (order) tapped_at = (*order)++;
  }
  void update() override {
    if (order) updated_at = (*order)++;
  }
};

struct InputTest : ::testing::Test {
  Device d;
  // Has to stay below `d`: members are initialised in declaration order and this one calls into
  // the device.
  Input& in = d.add_subsystem<Input>();
  void SetUp() override {
    d.scenes().add(0, "s", [](Scene& s) { s.create_object("ball").add_component<TapCounter>(); });
    d.load_scene_now(0);
  }
  void frame() { d.run_frame(kFrame); }
};

TEST_F(InputTest, EventsFedBetweenFramesAllRegisterInTheNextFrame) {
  in.pointer_down({100, 200});
  in.pointer_up({110, 200});
  in.press_key("Space");
  in.release_key("space");
  EXPECT_FALSE(in.pointer_down()) << "nothing applies before the frame";
  frame();
  // A press and release fed before the same frame leave both edges set and the held state false,
  // so a touch shorter than a frame still registers.
  EXPECT_TRUE(in.pointer_down());
  EXPECT_TRUE(in.pointer_up());
  EXPECT_FALSE(in.pointer_held());
  EXPECT_EQ(in.pointer_position(), Vec2(110, 200));
  // Key names match whatever their case: fed as "Space" and "space", read as "space" and "SPACE".
  EXPECT_TRUE(in.key_down("space"));
  EXPECT_TRUE(in.key_up("SPACE"));
  EXPECT_FALSE(in.key("space"));
  frame();
  EXPECT_FALSE(in.pointer_down());
  EXPECT_FALSE(in.pointer_up());
  EXPECT_FALSE(in.key_down("space"));
}

TEST_F(InputTest, HeldKeysAndPointerLastAcrossFramesAndRepeatsDoNotRepress) {
  in.press_key("left");
  in.pointer_down({5, 5});
  frame();
  in.press_key("left");  // keyboard auto-repeat
  frame();
  EXPECT_TRUE(in.key("left"));
  EXPECT_FALSE(in.key_down("left"));
  EXPECT_TRUE(in.pointer_held());
  EXPECT_FALSE(in.pointer_down());
  in.release_key("left");
  in.release_key("right");  // never pressed: ignored
  frame();
  EXPECT_TRUE(in.key_up("left"));
  EXPECT_FALSE(in.key_up("right"));
}

TEST_F(InputTest, AxisSmoothsTowardsKeysSnapsOnReversalAndFallsBack) {
  in.press_key("d");
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-4f);  // 3 per second for 1/6 s
  EXPECT_EQ(in.axis_raw("Horizontal"), 1.0f);
  // Thirty more frames at 3 per second would add 1.5 and carry 0.5 up to 2.0 without the clamp.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(in.axis("Horizontal"), 1.0f) << "clamped at the key value";

  // The axis stands at 1.0 here. It restarts from zero and takes one step of 3/60 the other way,
  // giving -0.05; without the snap it would read 0.95.
  in.release_key("d");
  in.press_key("left");
  frame();
  EXPECT_NEAR(in.axis("Horizontal"), -0.05f, 1e-4f) << "reversal snaps through zero";
  EXPECT_EQ(in.axis_raw("Horizontal"), -1.0f);
  in.press_key("right");
  frame();
  EXPECT_EQ(in.axis_raw("Horizontal"), 0.0f) << "both directions cancel";
  in.release_key("left");
  in.release_key("right");
  // The exact comparison below needs the fall to stop on zero, not step past it.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);

  in.press_key("w");
  frame();
  EXPECT_GT(in.axis("Vertical"), 0.0f) << "up is positive";
}

TEST_F(InputTest, MouseXIsPointerTravelWhileHeld) {
  in.pointer_move({0, 600});  // hover moves do not count
  frame();
  EXPECT_EQ(in.axis("Mouse X"), 0.0f);
  in.pointer_down({0, 600});
  // Each frame moves 60 units and yields 3.0, a factor of 0.05 per unit, so twelve frames sum to
  // 36.
  float total = 0.0f;
  for (int i = 1; i <= 12; ++i) {
    in.pointer_move({60.0f * static_cast<float>(i), 600});
    frame();
    total += in.axis("Mouse X");
  }
  EXPECT_NEAR(total, 36.0f, 1e-4f) << "a 720-unit swipe";
  // Travel in the frame of the release still counts. Screen y points down, so going from 600 to
  // 500 comes out positive: 100 x 0.05 = 5.
  in.pointer_up({720, 500});
  frame();
  EXPECT_NEAR(in.axis_raw("Mouse Y"), 5.0f, 1e-4f) << "100 units up";
  in.pointer_move({0, 0});
  frame();
  EXPECT_EQ(in.axis("Mouse X"), 0.0f);
}

TEST_F(InputTest, TapGoesToTheResolvedObjectBeforeItsUpdateUnlessUiClaimsIt) {
  GameObject* ball = d.scene()->find("ball");
  auto* counter = ball->get_component<TapCounter>();
  int order = 0;
  counter->order = &order;
  frame();
  Vec2 asked{-1.0f};
  // A resolver that returns null must not stop the other from being asked. The handle needs a
  // name, because a discarded Registration would undo itself at once.
  Registration empty = in.add_tap_resolver([](Vec2) -> GameObject* { return nullptr; });
  Registration r = in.add_tap_resolver([&](Vec2 p) {
    asked = p;
    return ball;
  });

  in.pointer_down({30, 40});
  frame();
  EXPECT_EQ(asked, Vec2(30, 40));
  EXPECT_EQ(in.tapped_object(), ball);
  EXPECT_EQ(counter->taps, 1);
  // A number left from an earlier frame would be smaller than tapped_at, so this also requires
  // that update ran in this frame.
  EXPECT_LT(counter->tapped_at, counter->updated_at) << "on_tap runs before the frame's updates";
  frame();
  EXPECT_EQ(in.tapped_object(), nullptr) << "a tap lasts one frame";
  EXPECT_EQ(counter->taps, 1) << "holding is not tapping again";

  bool over_ui = true;
  Registration ui = in.add_ui_hit_test([&](Vec2) { return over_ui; });
  // The pointer is still held from the first press; lifting and pressing it before one frame gives
  // a new down edge.
  in.pointer_up({30, 40});
  in.pointer_down({30, 40});
  frame();
  EXPECT_TRUE(in.pointer_over_ui());
  EXPECT_EQ(in.tapped_object(), nullptr);
  EXPECT_EQ(counter->taps, 1);

  // Finding the object and calling on_tap are separate steps: with the component disabled the
  // object is still reported as tapped, but its count stays at 1.
  ui.release();
  counter->set_enabled(false);
  in.pointer_up({30, 40});
  in.pointer_down({30, 40});
  frame();
  EXPECT_FALSE(in.pointer_over_ui());
  EXPECT_EQ(in.tapped_object(), ball);
  EXPECT_EQ(counter->taps, 1) << "disabled components are not tapped";

  // Only the resolver that returns null is left, so the press finds no object.
  r.release();
  in.pointer_up({30, 40});
  in.pointer_down({30, 40});
  frame();
  EXPECT_EQ(in.tapped_object(), nullptr);
}

TEST_F(InputTest, TapOnAnObjectDestroyedBeforeUpdateIsDropped) {
  GameObject* ball = d.scene()->find("ball");
  Registration r = in.add_tap_resolver([&](Vec2) { return ball; });
  in.pointer_down({1, 1});
  // A subsystem earlier in the frame (a network message) destroys the object.
  struct Destroyer : Subsystem {
    GameObject* target;
    explicit Destroyer(GameObject* t) : target(t) {}
    void on_network(Device& dev) override {
      // The exchange clears `target` before the call, so a later frame would not destroy the same
      // object through a stale pointer.
      if (target) dev.destroy_immediate(*std::exchange(target, nullptr));
    }
  };
  d.add_subsystem<Destroyer>(ball);
  auto counter = ball->get_component<TapCounter>()->ref<TapCounter>().weak().lock();  // outlives the sweep
  frame();
  // Read through `counter`, which holds its own reference; `ball` was destroyed during the frame.
  EXPECT_EQ(counter->taps, 0);
  EXPECT_EQ(in.tapped_object(), nullptr);
}

TEST_F(InputTest, ScriptedJoystickWinsForItsTimeThenTheRegisteredValueShows) {
  EXPECT_EQ(in.joystick("Move"), Vec2(0, 0));
  Registration stick = in.register_joystick("Move", {"Horizontal", "Vertical"});
  in.update_joystick("Move", {0.25f, -2.0f});
  EXPECT_EQ(in.joystick("Move"), Vec2(0.25f, -1.0f)) << "values are clamped";
  // The first axis name given at registration carries the stick's x value.
  EXPECT_EQ(in.control_axis("Horizontal"), 0.25f);

  in.set_joystick("Move", {1.0f, 0.0f}, 0.5f);
  // Half a second is 30 frames. The loop stops at 29 and two more follow, so the check does not
  // depend on how float rounding falls at frame 30 exactly.
  for (int i = 0; i < 29; ++i) {
    frame();
    ASSERT_EQ(in.joystick("Move"), Vec2(1, 0)) << "frame " << i;
  }
  frame();
  frame();
  EXPECT_EQ(in.joystick("Move"), Vec2(0.25f, -1.0f));

  in.set_joystick("Ghost", {0.0f, 1.0f});
  frame();
  EXPECT_EQ(in.joystick("Ghost"), Vec2(0, 1)) << "no stick needs to be registered";
  in.clear_joystick("Ghost");
  EXPECT_EQ(in.joystick("Ghost"), Vec2(0, 0));

  stick.release();
  EXPECT_EQ(in.joystick("Move"), Vec2(0, 0));
  EXPECT_EQ(in.control_axis("Horizontal"), 0.0f);
}

TEST_F(InputTest, OnScreenButtonsActLikeKeysAndDriveControlAxes) {
  Registration jump = in.register_control("Jump", {"Space", "", 0.0f});
  // Left and Right feed the same axis with opposite values, so holding both adds up to 0.
  Registration left = in.register_control("Left", {"", "Steer", -1.0f});
  Registration right = in.register_control("Right", {"", "Steer", 1.0f});
  frame();
  in.press_control("Jump");
  in.press_control("Left");
  EXPECT_TRUE(in.control_down("Jump"));
  EXPECT_TRUE(in.key_down("space")) << "bound key goes down in the same frame";
  EXPECT_EQ(in.control_axis("Steer"), -1.0f);
  in.press_control("Right");
  EXPECT_EQ(in.control_axis("Steer"), 0.0f);
  frame();
  EXPECT_TRUE(in.control("Jump"));
  EXPECT_FALSE(in.control_down("Jump"));
  EXPECT_TRUE(in.key("space"));

  in.press_key("space");  // the keyboard holds it too
  frame();
  // A key can be held by a button and the keyboard together; it goes up only when the last of them
  // lets go.
  in.release_control("Jump");
  EXPECT_TRUE(in.control_up("Jump"));
  EXPECT_TRUE(in.key("space")) << "still held on the keyboard";
  EXPECT_FALSE(in.key_up("space"));

  // Left is still held, so without Right's +1 the axis goes from 0 back to -1.
  right.release();  // unregistering a held button releases it
  EXPECT_EQ(in.control_axis("Steer"), -1.0f);
  EXPECT_FALSE(in.control("Right"));
}

// Stack builder drops a block on any key or any press, over UI or not.
TEST_F(InputTest, AnyKeyDownIsAKeyOrAPressInThisFrameOnly) {
  frame();
  EXPECT_FALSE(in.any_key_down());
  in.press_key("x");
  frame();
  EXPECT_TRUE(in.any_key_down());
  frame();
  EXPECT_FALSE(in.any_key_down()) << "held is not down";
  in.release_key("x");
  frame();
  EXPECT_FALSE(in.any_key_down()) << "a release is not a press";
  Registration ui = in.add_ui_hit_test([](Vec2) { return true; });
  in.pointer_down({10, 10});
  frame();
  EXPECT_TRUE(in.any_key_down());
  in.pointer_up({10, 10});
  frame();
  EXPECT_FALSE(in.any_key_down());
  Registration jump = in.register_control("Jump", {"space", "", 0.0f});
  in.press_control("Jump");
  EXPECT_TRUE(in.any_key_down()) << "an on-screen button bound to a key";
}

// Destroying the Input expires the weak token, which makes the handle inactive although it still
// stores its undo function. release() then drops that function without calling it, so nothing
// touches the dead service.
TEST(InputRegistration, OutlivingTheInputIsSafe) {
  Registration r;
  {
    Input in;
    r = in.add_tap_resolver([](Vec2) -> GameObject* { return nullptr; });
    EXPECT_TRUE(r.active());
  }
  EXPECT_FALSE(r.active());
  r.release();
}

}  // namespace
}  // namespace qb::platform
