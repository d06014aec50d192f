/*
 * Drives the UI through a real device: a test builds a scene, queues pointer events, runs a frame
 * and then checks click counters, hit tests or the draw list. The Buttons fixture covers the life
 * of a click on two fixed buttons, and Stack covers overlap, blocking of world taps and drawing. A
 * tap queues its down and up before one single frame, while tests that need the state in between
 * run a frame after the down.
 */
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include "platform/ui/UiTestRig.h"

namespace qb::platform {
namespace {

using testing::UiRig;

// Two buttons side by side on a full-screen canvas: A at (100..300, 100..200), B at (400..600).
struct Buttons : UiRig, ::testing::Test {
  // Click counters raised by the listeners of buttons A and B. A sits in a group that fills the
  // canvas, so its coordinates read like B's while tests can still hide or lock its parent.
  int a = 0;
  int b = 0;
  void SetUp() override {
    build([this](Scene& s) {
      auto& root = ui::canvas(s, "Canvas");
      auto& group = ui::element(root, "Group", Placement::fill());
      ui::button(group, "A", Placement::at(Anchor::TopLeft, {200, 100}, {100, 100}), "A", [this] { ++a; });
      ui::button(root, "B", Placement::at(Anchor::TopLeft, {200, 100}, {400, 100}), "B", [this] { ++b; });
    });
  }
  static constexpr Vec2 kOnA{200, 150};
  static constexpr Vec2 kOnB{500, 150};
  // Below both buttons, which end at y 200, so it is over no target.
  static constexpr Vec2 kOff{360, 900};
};

// Each case breaks one condition, checks that both a scripted click() and a real tap fail, then
// mends it. The last click has to bring the counter from 0 to 1, which shows that the mended
// condition alone had stopped it.
TEST_F(Buttons, ATapClicksOnceAndClickWorksOnlyOnLiveInteractableButtons) {
  tap(kOnA);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  struct Case {
    const char* what;
    std::function<void()> break_it;
    std::function<void()> mend_it;
  };
  Button& button = get<Button>("A");
  auto& group = find("Group");
  // Sits on A's parent, not on A, so the "group locked" case also shows that a lock reaches down
  // to children.
  auto& cg = group.add_component<CanvasGroup>();
  const Case cases[] = {
      {"hidden", [&] { find("A").set_active(false); }, [&] { find("A").set_active(true); }},
      {"parent hidden", [&] { group.set_active(false); }, [&] { group.set_active(true); }},
      {"not interactable", [&] { button.interactable = false; }, [&] { button.interactable = true; }},
      {"component disabled", [&] { button.set_enabled(false); }, [&] { button.set_enabled(true); }},
      {"group locked", [&] { cg.interactable = false; }, [&] { cg.interactable = true; }},
  };
  for (const Case& c : cases) {
    a = 0;
    c.break_it();
    EXPECT_FALSE(button.click()) << c.what;
    tap(kOnA);
    EXPECT_EQ(a, 0) << c.what;
    c.mend_it();
    EXPECT_TRUE(button.click()) << c.what;
    EXPECT_EQ(a, 1) << c.what;
  }
}

TEST_F(Buttons, ScriptedPlayFindsButtonsByName) {
  // Scripted clicks go by name instead of position. A missing name and a hidden button both report
  // false, and find gives null for the hidden one.
  EXPECT_TRUE(ui::click(*device.scene(), "B"));
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(ui::click(*device.scene(), "Nope"));
  find("B").set_active(false);
  EXPECT_FALSE(ui::click(*device.scene(), "B"));
  EXPECT_EQ(ui::find<Button>(*device.scene(), "B"), nullptr);
  EXPECT_EQ(ui::find<Button>(*device.scene(), "A"), &get<Button>("A"));
}

TEST_F(Buttons, ClickNeedsTheReleaseOverTheButtonThePressBeganOn) {
  input.pointer_down(kOnA);
  frame();
  EXPECT_EQ(get<Button>("A").visual_state(), VisualState::Pressed);
  input.pointer_move(kOnB);
  frame();
  EXPECT_EQ(get<Button>("A").visual_state(), VisualState::Normal) << "dragged off: not pressed-looking";
  input.pointer_up(kOnB);
  frame();
  EXPECT_EQ(a + b, 0) << "press on A, release on B clicks nothing";

  // The whole gesture is queued before one frame, so it also checks that moves within a frame are
  // replayed in order and not reduced to the last position.
  input.pointer_down(kOnB);
  input.pointer_move(kOff);
  input.pointer_move(kOnB);
  input.pointer_up(kOnB);
  frame();
  EXPECT_EQ(b, 1) << "leaving and coming back before release still clicks";

  input.pointer_down(kOff);
  input.pointer_up(kOnA);
  frame();
  EXPECT_EQ(a, 0) << "a release alone is not a click";
}

TEST_F(Buttons, ButtonHiddenMidPressDoesNotClickOnRelease) {
  input.pointer_down(kOnA);
  frame();
  // Hidden and shown again before the release: at the up the button is active and under the
  // pointer, so the click has to have been cancelled at the moment of hiding.
  find("A").set_active(false);
  find("A").set_active(true);
  input.pointer_up(kOnA);
  frame();
  EXPECT_EQ(a, 0);
}

TEST_F(Buttons, ListenersMayDestroyTheButtonAndTheRestStillRun) {
  Button& button = get<Button>("A");
  int later = 0;
  // These run after the fixture's own counter: the first destroys the button, the second empties
  // the list being run, and the third must still be called because invoke works on a copy.
  button.on_click.add_listener([&] { find("A").destroy(); });
  button.on_click.add_listener([&] { button.on_click.remove_all_listeners(); });
  button.on_click.add_listener([&] { ++later; });
  Ref<GameObject> ref = find("A").ref();
  tap(kOnA);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(later, 1) << "the listener list of a click is fixed when it starts";
  EXPECT_FALSE(ref.alive());
  tap(kOnA);
  EXPECT_EQ(a, 1);
}

struct Stack : UiRig, ::testing::Test {
  // Names of clicked buttons in click order, so a test can check both which button got a tap and
  // that no other did.
  std::vector<std::string> clicks;
  Button& add(ui::Parent p, const char* name, Vec2 at, Vec2 size = {200, 200}) {
    return ui::button(p, name, Placement::at(Anchor::TopLeft, size, at), name,
                      [this, name] { clicks.emplace_back(name); });
  }
};

TEST_F(Stack, TopmostTargetWinsAcrossSiblingsChildrenAndCanvases) {
  build([this](Scene& s) {
    auto& high = ui::canvas(s, "HighCanvas", 5);  // created first, drawn last
    add(high, "Popup", {200, 200});  // overlaps Over at 200..300
    // Under covers 0..200 on both axes, Over 100..300 and Popup 200..400. Point 150 is thus in
    // Under and Over, and 250 in Over and Popup.
    auto& low = ui::canvas(s, "LowCanvas", 0);
    add(low, "Under", {0, 0});
    add(low, "Over", {100, 100});  // later sibling overlaps Under
    Button& parent = add(low, "Parent", {0, 600}, {400, 200});
    add(parent, "Child", {50, 50}, {100, 100});
    // A label that catches rays still presses the button it sits in.
    Text& label = *s.find("Parent")->transform().find("Label")->game_object().get_component<Text>();
    label.raycast_target = true;
  });
  struct Case {
    Vec2 p;
    const char* want;
  };
  // Child covers x 50..150 and y 650..750, so (80, 680) lies in both Child and Parent and the
  // child must win, while (300, 700) is in Parent alone.
  const Case cases[] = {
      {{50, 50}, "Under"},     {{150, 150}, "Over"},   {{350, 350}, "Popup"},
      {{250, 250}, "Popup"},   {{80, 680}, "Child"},   {{300, 700}, "Parent"},
  };
  for (const Case& c : cases) {
    clicks.clear();
    tap(c.p);
    ASSERT_EQ(clicks.size(), 1u) << c.want;
    EXPECT_EQ(clicks[0], c.want);
  }
  EXPECT_EQ(ui.hit_test({700, 1200}), nullptr);
  EXPECT_EQ(ui.hit_test({150, 150}), &find("Over"));

  // With -1 the canvas now draws before LowCanvas at 0, so at (250, 250) Over covers Popup.
  find("HighCanvas").get_component<Canvas>()->sort_order = -1;
  clicks.clear();
  tap({250, 250});
  EXPECT_EQ(clicks, std::vector<std::string>{"Over"}) << "sort order decides, not creation order";
}

struct WorldTap : Component {
  int taps = 0;
  void on_tap() override { ++taps; }
};

TEST_F(Stack, TapsOnUiNeverReachTheWorld) {
  build([this](Scene& s) {
    s.create_object("Ball").add_component<WorldTap>();
    auto& root = ui::canvas(s, "Canvas");
    add(root, "Pause", {0, 0});
    ui::panel(root, "Decor", Placement::at(Anchor::TopLeft, {200, 200}, {300, 0}));  // not a target
    ui::panel(root, "Card", Placement::at(Anchor::TopLeft, {200, 200}, {0, 300})).raycast_target = true;
    Button& off = add(root, "Locked", {300, 300});
    off.interactable = false;
  });
  auto& ball = *get<WorldTap>("Ball").ref<WorldTap>().weak().lock();
  // Resolves any point to the ball, so a tap that does not reach it can only have been stopped by
  // the UI.
  Registration world = input.add_tap_resolver([&](Vec2) { return &find("Ball"); });
  struct Case {
    Vec2 p;
    bool reaches_world;
  };
  const Case cases[] = {
      {{100, 100}, false},  // button
      {{100, 400}, false},  // raycast panel
      {{400, 400}, false},  // a disabled button still covers the world
      {{400, 100}, true},   // decorative panel lets taps through
      {{600, 900}, true},   // no UI
  };
  for (const Case& c : cases) {
    ball.taps = 0;
    tap(c.p);
    EXPECT_EQ(ball.taps, c.reaches_world ? 1 : 0) << c.p.x << "," << c.p.y;
    EXPECT_EQ(input.pointer_over_ui(), !c.reaches_world);
    EXPECT_EQ(input.tapped_object() != nullptr, c.reaches_world);
  }
  // The locked button covered the world but must not have clicked, so Pause is the one name
  // recorded.
  EXPECT_EQ(clicks, std::vector<std::string>{"Pause"});
}

TEST_F(Stack, DrawListIsBackToFrontWithStateTintsAndGroupAlpha) {
  build([this](Scene& s) {
    auto& top = ui::canvas(s, "Top", 1);
    ui::panel(top, "TopPanel", Placement::fill(), Theme::scrim);
    auto& root = ui::canvas(s, "Canvas");
    auto& faded = ui::panel(root, "Faded", Placement::fill(), Theme::surface);
    faded.game_object().add_component<CanvasGroup>().alpha = 0.5f;
    add(faded, "Go", {0, 0}).interactable = false;
  });
  find("Top").set_active(false);
  std::vector<std::string> order;
  std::vector<UiDrawItem> items = ui.draw_list();
  for (const UiDrawItem& i : items) order.push_back(i.graphic->game_object().name());
  // Panels come before what they contain, and the hidden Top canvas adds nothing even though it
  // was created first.
  EXPECT_EQ(order, (std::vector<std::string>{"Faded", "Go", "Label"}));
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_EQ(items[1].color.r, Theme::disabled.r) << "a disabled button shows its disabled fill";
  // The label gets both fades: 0.5 from the group and the content fade of its disabled button.
  EXPECT_FLOAT_EQ(items[2].color.a, 0.5f * Theme::disabled_content_alpha);

  find("Top").set_active(true);
  items = ui.draw_list();
  EXPECT_EQ(items.back().graphic->game_object().name(), "TopPanel");
  EXPECT_EQ(items.back().canvas_sort_order, 1);
}

TEST_F(Stack, PressedButtonDrawsSlightlySmallerAndPressedColoured) {
  build([this](Scene& s) { add(ui::canvas(s, "Canvas"), "Go", {100, 100}); });
  input.pointer_down({200, 200});
  frame();
  const UiDrawItem item = ui.draw_list().front();
  EXPECT_EQ(item.color, ButtonStyle::primary().pressed);
  EXPECT_NEAR(item.rect.w, 200 * Theme::pressed_scale, 1e-3f);
  EXPECT_NEAR(item.rect.center().x, 200.0f, 1e-3f);
  // The button spans 100..300, so this point is half a unit inside the full rect but outside the
  // shrunken one for a scale below 0.995. Were hits to use the drawn rect, a press near the edge
  // would slip off its own button.
  EXPECT_EQ(ui.hit_test({100.5f, 100.5f}), &find("Go")) << "hits use the unpressed rect";
}

}  // namespace
}  // namespace qb::platform
