// On-screen controls, toggles and layout groups.
#include <gtest/gtest.h>

#include "platform/ui/UiTestRig.h"

namespace qb::platform {
namespace {

using testing::UiRig;

// A 200x200 stick centred at (150, 1100) and a jump button at the bottom right.
struct Pad : UiRig, ::testing::Test {
  void SetUp() override {
    build([](Scene& s) {
      auto& root = ui::canvas(s, "Controls");
      ui::joystick(root, "Move", Placement::at(Anchor::BottomLeft, {200, 200}, {50, -80}));
      ui::touch_button(root, "Jump", Placement::at(Anchor::BottomRight, {160, 160}, {-40, -80}),
                       "Jump", {"space", "", 0.0f});
    });
  }
  // Centres on a 720x1280 screen: the stick spans x 50 to 250 and ends 80 above the bottom, so its
  // centre is (150, 1280 - 80 - 100). The button's is (720 - 40 - 80, 1280 - 80 - 80).
  static constexpr Vec2 kStick{150, 1100};
  static constexpr Vec2 kJump{600, 1120};
};

TEST_F(Pad, DraggingTheStickFeedsItsValueAndAxesUntilRelease) {
  // The stick's radius is 100, so 50 to the right gives 50 / 100 = 0.5; the value isn't rescaled
  // for the dead zone.
  input.pointer_down(kStick + Vec2{50, 0});
  frame();
  EXPECT_NEAR(input.joystick("Move").x, 0.5f, 1e-4f);
  EXPECT_NEAR(input.control_axis("Horizontal"), 0.5f, 1e-4f);
  EXPECT_TRUE(input.pointer_over_ui());

  input.pointer_move(kStick + Vec2{0, -300});  // far above: clamped to the rim, y up
  frame();
  EXPECT_NEAR(input.joystick("Move").y, 1.0f, 1e-4f);
  EXPECT_NEAR(input.joystick("Move").x, 0.0f, 1e-4f);
  auto& knob = find("Knob");
  // Local positions grow downwards, so a full push up is -100 here while the joystick's y reads
  // +1.
  EXPECT_NEAR(knob.transform().local_position().y, -100.0f, 1e-3f) << "knob sits on the rim";

  input.pointer_move(kStick + Vec2{5, 0});  // inside the dead zone
  frame();
  EXPECT_EQ(input.joystick("Move"), Vec2(0, 0));

  // Move and release both arrive before the same frame, so the push to -100 must not outlive the
  // release.
  input.pointer_move(kStick + Vec2{-100, 0});
  input.pointer_up(kStick + Vec2{-100, 0});
  frame();
  EXPECT_EQ(input.joystick("Move"), Vec2(0, 0)) << "back to rest on release";
  EXPECT_EQ(knob.transform().local_position(), Vec3(0.0f));

  input.pointer_down(kStick + Vec2{100, 0});
  frame();
  // No frame runs before the next check: hiding must reset the value at once.
  find("Move").set_active(false);  // hidden mid-drag: unregistered and at rest
  EXPECT_EQ(input.joystick("Move"), Vec2(0, 0));
  input.set_joystick("Move", {0.0f, -1.0f}, 1.0f);
  EXPECT_EQ(input.joystick("Move"), Vec2(0, -1)) << "scripted values need no stick";
}

TEST_F(Pad, TouchButtonHoldsItsKeyWhileThePressLasts) {
  input.pointer_down(kJump);
  frame();
  // The down edge lasts one frame: after the next one key() is still true but key_down() is false.
  EXPECT_TRUE(input.control_down("Jump"));
  EXPECT_TRUE(input.key_down("space"));
  // The target lies outside the button's x range of 520 to 680.
  input.pointer_move({360, 600});  // sliding off keeps a hold button held
  frame();
  EXPECT_TRUE(input.key("space"));
  EXPECT_FALSE(input.key_down("space"));
  input.pointer_up({360, 600});
  frame();
  EXPECT_TRUE(input.key_up("space"));
  EXPECT_TRUE(input.control_up("Jump"));
  EXPECT_FALSE(get<TouchButton>("Jump").held());
}

// Helix jump's swipe area over the middle of the screen, and a button outside it.
struct Swipe : UiRig, ::testing::Test {
  void SetUp() override {
    build([](Scene& s) {
      auto& root = ui::canvas(s, "Controls");
      // At 600 high and centred on 1280, the area covers y 340 to 940 across the full width.
      ui::drag_area(root, "SwipeController", Placement::at(Anchor::Center, {720, 600}, {0, 0}));
    });
  }
  float swipe() const { return input.drag_axis("SwipeController", "Mouse X"); }
};

TEST_F(Swipe, OnlyADragThatBeganOnTheAreaFeedsItsAxisAndAHiddenAreaReadsZero) {
  input.pointer_down({300, 640});
  frame();
  EXPECT_EQ(swipe(), 0.0f) << "a press alone does not move";
  input.pointer_move({340, 650});
  // Two moves in one frame add up: 40 + 60 = 100 across and 10 + 10 = 20 down. The axis counts up
  // as positive, hence the -20 below.
  input.pointer_move({400, 660});
  frame();
  EXPECT_FLOAT_EQ(swipe(), 100.0f / Input::kPointerAxisUnits);
  EXPECT_FLOAT_EQ(input.drag_axis("SwipeController", "Mouse Y"), -20.0f / Input::kPointerAxisUnits);
  frame();
  EXPECT_EQ(swipe(), 0.0f) << "no travel this frame";
  input.pointer_move({200, 100});  // out of the area: the press still owns the drag
  frame();
  EXPECT_FLOAT_EQ(swipe(), -200.0f / Input::kPointerAxisUnits);
  input.pointer_up({180, 100});
  frame();
  EXPECT_FLOAT_EQ(swipe(), -20.0f / Input::kPointerAxisUnits) << "the last bit up to the release";

  input.pointer_down({300, 100});  // begins above the area
  // Ending inside the area doesn't help: ownership is settled where the press began.
  input.pointer_move({500, 640});
  frame();
  EXPECT_EQ(swipe(), 0.0f);
  EXPECT_NE(input.axis("Mouse X"), 0.0f) << "the plain pointer axis still sees it";
  input.pointer_up({500, 640});
  frame();

  input.pointer_down({300, 640});
  frame();
  find("SwipeController").set_active(false);
  // The press began on the area, but hiding it ends the registration, so this travel is dropped.
  input.pointer_move({400, 640});
  frame();
  EXPECT_EQ(swipe(), 0.0f);
  EXPECT_EQ(input.drag_axis("Nowhere", "Mouse X"), 0.0f);
}

TEST(Toggle, TapFlipsAndTellsListenersAndTheCheckmarkFollows) {
  UiRig rig;
  std::vector<bool> heard;
  rig.build([&](Scene& s) {
    ui::toggle(ui::canvas(s, "Canvas"), "Sound", Placement::at(Anchor::TopLeft, {400, 80}), "Sound", true,
               [&](bool on) { heard.push_back(on); });
  });
  Toggle& t = rig.get<Toggle>("Sound");
  EXPECT_TRUE(rig.find("Check").active_self());
  rig.tap({300, 40});  // on the label: the whole row is the toggle
  EXPECT_FALSE(t.is_on());
  EXPECT_FALSE(rig.find("Check").active_self());
  EXPECT_TRUE(t.click());
  // The second false silences listeners, so heard keeps just the tap's false and the click's true.
  t.set_is_on(false, false);
  t.interactable = false;
  EXPECT_FALSE(t.click());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(LayoutGroup, StacksAndGridsPlaceActiveChildren) {
  UiRig rig;
  rig.build([](Scene& s) {
    auto& root = ui::canvas(s, "Canvas");
    // Padding 10 puts the first child at 110 and leaves 400 - 20 = 380 of width. Each next y adds
    // the height and the gap of 20: 110 + 100 + 20 = 230, then 230 + 50 + 20 = 300.
    auto& list = ui::vstack(root, "List", Placement::at(Anchor::TopLeft, {400, 600}, {100, 100}), 20, 10);
    ui::button(list, "One", Placement::sized(0, 100), "1");
    ui::button(list, "Two", Placement::sized(0, 50), "2");
    ui::button(list, "Three", Placement::sized(0, 100), "3");
    auto& tiles = ui::grid(root, "Tiles", Placement::at(Anchor::TopLeft, {720, 500}, {0, 700}), 3, {0, 0}, 30);
    // The requested 10x10 is replaced by the cell size, and the fourth tile wraps to y 700 + 220 +
    // 30 = 950.
    for (const char* n : {"T1", "T2", "T3", "T4"}) ui::panel(tiles, n, Placement::sized(10, 10));
  });
  const auto rect = [&](const char* n) { return rig.get<RectTransform>(n).rect(); };
  EXPECT_EQ(rect("One"), (Rect{110, 110, 380, 100}));
  EXPECT_EQ(rect("Two"), (Rect{110, 230, 380, 50}));
  EXPECT_EQ(rect("Three"), (Rect{110, 300, 380, 100}));
  // Cells fill three columns: (720 - 2 * 30) / 3 = 220, square.
  EXPECT_EQ(rect("T1"), (Rect{0, 700, 220, 220}));
  EXPECT_EQ(rect("T3"), (Rect{500, 700, 220, 220}));
  EXPECT_EQ(rect("T4"), (Rect{0, 950, 220, 220}));

  rig.find("Two").set_active(false);
  rig.frame();
  EXPECT_EQ(rect("Three").y, 230.0f) << "hidden children leave no gap";
  int clicks = 0;
  rig.get<Button>("Three").on_click.add_listener([&] { ++clicks; });
  // A y of 280 tells the layouts apart: Three now covers 230 to 330, but before the change it
  // began at 300.
  rig.tap({300, 280});
  EXPECT_EQ(clicks, 1) << "taps see the new layout";
}

TEST(LayoutGroup, FlexibleChildrenShareWhatFixedOnesLeave) {
  UiRig rig;
  rig.build([](Scene& s) {
    auto& row = ui::hstack(ui::canvas(s, "Canvas"), "Row", Placement::top(100), 20, {10, 0});
    // Weight 1.0 takes 460 * 2 / 3 = 306.667 and Spare's 0.5 takes 153.333.
    ui::flex(ui::input(row, "Code", Placement::sized(0, 80), "Code"), 1.0f);
    ui::button(row, "Join", Placement::sized(200, 80), "Join");
    ui::flex(ui::element(row, "Spare", Placement::sized(0, 80)), 0.5f);
  });
  // 700 inside, minus 200 fixed and two 20 gaps: 460 split 2:1.
  const auto rect = [&](const char* n) { return rig.get<RectTransform>(n).rect(); };
  EXPECT_NEAR(rect("Code").w, 306.667f, 1e-2f);
  EXPECT_NEAR(rect("Join").x, 10 + 306.667f + 20, 1e-2f);
  // The shares use up all the room: the right edge is the 720 width less the padding of 10.
  EXPECT_NEAR(rect("Spare").right(), 710.0f, 1e-2f);
  EXPECT_EQ(rect("Join").h, 100.0f) << "rows stretch their children's height";
}

}  // namespace
}  // namespace qb::platform
