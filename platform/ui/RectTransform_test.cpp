/*
 * Checks the rectangle maths first on plain values through resolve(), then on element trees built
 * in a Device scene and looked up by name. In the scene tests build() must come before rt(), which
 * searches the loaded scene. Expected values assume a screen of 720 by 1280, or 1280 by 720 after
 * the turn to landscape.
 */
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiBuilder.h"

namespace qb::platform {
namespace {

// Compares within a small tolerance, since fractions such as 1/3 have no exact float value.
void expect_rect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
}

TEST(RectTransform, PlacementsResolveInsideTheParent) {
  // The parent is off the origin and not square, so a forgotten origin or swapped axes would
  // change the results.
  const Rect parent{100, 200, 400, 600};
  struct Case {
    const char* what;
    Placement placement;
    Rect want;
  };
  // Two cases worked through: the bottom band ends 16 above the parent's lower edge at 800, so y
  // is 800 - 16 - 80 = 704. The uneven stretch is 400 - 10 - 30 = 360 wide and its centre moves by
  // (10 - 30) / 2 = -10, from 300 to 290, so x is 290 - 180 = 110.
  const Case cases[] = {
      {"fill", Placement::fill(), {100, 200, 400, 600}},
      {"stretch with uneven margins", Placement::stretch({10, 20, 30, 40}), {110, 220, 360, 540}},
      {"top band", Placement::top(80, 16), {116, 216, 368, 80}},
      {"bottom band", Placement::bottom(80, 16), {116, 704, 368, 80}},
      {"top band, own side margin", Placement::top(50, 150, 40), {140, 350, 320, 50}},
      {"bottom band, own side margin", Placement::bottom(80, 100, 0), {100, 620, 400, 80}},
      {"left column", Placement::left(50, 5), {105, 205, 50, 590}},
      {"right column", Placement::right(50, 5), {445, 205, 50, 590}},
      {"centred, moved", Placement::centered(200, 100, 10, -20), {210, 430, 200, 100}},
      {"bottom-right corner", Placement::at(Anchor::BottomRight, {60, 40}, {-8, -8}), {432, 752, 60, 40}},
      {"top-left corner", Placement::at(Anchor::TopLeft, {60, 40}, {8, 8}), {108, 208, 60, 40}},
      {"middle third", Placement::rows(1.0f / 3, 2.0f / 3, 20), {120, 400, 360, 200}},
      // Pivot at the top right, anchors spanning the right half: the offset moves the pivot.
      {"raw fields", Placement{{0.5f, 0}, {1, 0}, {1, 0}, {-10, 5}, {-20, 100}}, {310, 205, 180, 100}},
  };
  for (const Case& c : cases) expect_rect(RectTransform::resolve(c.placement, parent), c.want, c.what);
}

struct UiScene : ::testing::Test {
  Device d;
  void build(std::function<void(Scene&)> fn) {
    d.scenes().add(0, "ui", std::move(fn));
    d.load_scene_now(0);
  }
  // The name must belong to an object in the loaded scene that has a RectTransform, as both
  // lookups are dereferenced directly.
  RectTransform& rt(const char* name) { return *d.scene()->find(name)->get_component<RectTransform>(); }
};

TEST_F(UiScene, NestedElementsResolveThroughTheirParentsInBothOrientations) {
  build([](Scene& s) {
    auto& root = ui::canvas(s, "Canvas");
    auto& card = ui::panel(root, "Card", Placement::centered(400, 300));
    ui::panel(card, "Inner", Placement::stretch(10));
    auto& group = ui::element(card, "Group", Placement::top(100));
    ui::element(group, "Deep", Placement::at(Anchor::Right, {40, 40}));
    ui::panel(root, "Header", Placement::top(120, 20));
  });
  expect_rect(rt("Canvas").rect(), {0, 0, 720, 1280}, "canvas is the portrait screen");
  expect_rect(rt("Card").rect(), {160, 490, 400, 300}, "card");
  expect_rect(rt("Inner").rect(), {170, 500, 380, 280}, "inner");
  // Group is the card's top band, {160, 490, 400, 100}. Deep hangs from its right middle, so x is
  // 560 - 40 = 520 and y is 540 - 20 = 520.
  expect_rect(rt("Deep").rect(), {520, 520, 40, 40}, "grandchild");
  // The tree is not rebuilt: the same elements must give new rects from the new screen size alone.
  d.set_orientation(Orientation::Landscape);
  expect_rect(rt("Canvas").rect(), {0, 0, 1280, 720}, "landscape screen");
  expect_rect(rt("Card").rect(), {440, 210, 400, 300}, "card re-centred");
  expect_rect(rt("Header").rect(), {20, 20, 1240, 120}, "header spans the wide screen");
}

TEST_F(UiScene, TransformOffsetsAndScalesMoveTheDrawnRectOfTheSubtree) {
  build([](Scene& s) {
    auto& root = ui::canvas(s, "Canvas");
    auto& card = ui::panel(root, "Card", Placement::centered(400, 200));
    ui::panel(card, "Child", Placement::at(Anchor::TopLeft, {100, 50}));
  });
  GameObject* card = d.scene()->find("Card");
  card->transform().set_local_scale({2, 2, 1});  // about its centre (360, 640)
  expect_rect(rt("Card").rect(), {160, 540, 400, 200}, "layout ignores the scale");
  // The left edge lies 200 left of the pivot at 360, and doubling that distance puts it at 360 -
  // 400 = -40.
  expect_rect(rt("Card").screen_rect(), {-40, 440, 800, 400}, "drawn twice as big");
  expect_rect(rt("Child").screen_rect(), {-40, 440, 200, 100}, "child scales with it");
  // The scale is reset so that the slide is checked alone: the child's y goes from 540 to 240.
  card->transform().set_local_scale({1, 1, 1});
  card->transform().set_local_position({0, -300, 0});
  expect_rect(rt("Child").screen_rect(), {160, 240, 100, 50}, "child slides with it");
}

TEST_F(UiScene, SetSizeKeepsAnchorsAndSetFixedPlacesThePivot) {
  build([](Scene& s) {
    auto& root = ui::canvas(s, "Canvas");
    ui::element(root, "Bar", Placement::top(100));
  });
  // The anchors span 720, so a width of 700 is stored as a size_delta of -20, and the centred
  // pivot leaves 10 free on each side.
  rt("Bar").set_size({700, 50});
  expect_rect(rt("Bar").rect(), {10, 0, 700, 50}, "width from a stretched span");
  // The pivot lands at (720 - 20, 1280 - 30) = (700, 1250), and taking off the size gives (600,
  // 1190).
  rt("Bar").set_fixed({1, 1}, {1, 1}, {-20, -30}, {100, 60});
  expect_rect(rt("Bar").rect(), {600, 1190, 100, 60}, "bottom-right");
}

}  // namespace
}  // namespace qb::platform
