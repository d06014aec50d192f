/*
 * Builds small UI scenes in a UiRig, runs check_layout on them and compares the problems as
 * describe() words them. Two tests expect an empty list, one for a tidy screen under a popup and
 * one for elements the check leaves out. The third builds one broken scene per rule and looks for
 * the matching message.
 */
#include "platform/ui/LayoutCheck.h"

#include <gtest/gtest.h>

#include "platform/ui/UiTestRig.h"

namespace qb::platform {
namespace {

using testing::UiRig;

// Uses the default options, so text widths are estimates and an edge may be off by 1 unit.
// Returning strings lets a failed comparison print what was found.
std::vector<std::string> problems_of(UiRig& rig) {
  std::vector<std::string> out;
  for (const LayoutProblem& p : check_layout(rig.ui)) out.push_back(describe(p));
  return out;
}

bool has(const std::vector<std::string>& all, const std::string& needle) {
  for (const std::string& s : all) {
    if (s.find(needle) != std::string::npos) return true;
  }
  return false;
}

// A tidy card: a title, a line and two buttons in a column, a popup over it.
void tidy(Scene& scene) {
  // The column's children take 60 + 50 + 90 + 90 = 290 units plus three gaps of 16, 338 in all,
  // which leaves room in the 700-unit card.
  Canvas& c = ui::canvas(scene, "Canvas");
  Panel& card = ui::card(c, "Card", Placement::centered(600, 700));
  auto& col = ui::vstack(card, "Column", Placement::stretch(24), 16);
  ui::text(col, "Title", Placement::sized(0, 60), "Hello", Theme::font_heading);
  ui::fitted_text(col, "Name", Placement::sized(0, 50), "A very long nickname of 24c");
  ui::button(col, "Play", Placement::sized(0, 90), "Play");
  ui::button(col, "Back", Placement::sized(0, 90), "Back");
  // This element fills the canvas, and that is what excuses the covered buttons: from whatever
  // lies over Play or Back, the check walks up to Popup, finds it as large as the screen and
  // counts the cover as modal.
  GameObject& popup = ui::element(c, "Popup", Placement::fill());
  ui::scrim(popup, "Scrim");
  Panel& box = ui::card(popup, "Box", Placement::centered(500, 300));
  ui::text(box, "Question", Placement::stretch(20), "Sure?");
}

TEST(LayoutCheck, TidyScreensPassWithPopupsOverThem) {
  UiRig rig;
  rig.build(tidy);
  EXPECT_EQ(problems_of(rig), std::vector<std::string>{});
}

TEST(LayoutCheck, CatchesOverlapClipSpillOffCanvasAndCoveredButtons) {
  struct Case {
    const char* what;
    std::function<void(Scene&, Canvas&)> build;
    // The start of a message, up to the measured coordinates, with object paths from the canvas
    // down.
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"two labels on top of each other",
       [](Scene&, Canvas& c) {
         ui::text(c, "Countdown", Placement::top(60, 200), "Starting in 20");
         // Added second and so drawn on top, which is why the message names it first.
         ui::text(c, "PartyTitle", Placement::top(60, 210), "Your party");
       },
       "overlap: 'Canvas/PartyTitle' and 'Canvas/Countdown'"},
      {"a label through a transparent panel",
       [](Scene&, Canvas& c) {
         ui::text(c, "Under", Placement::top(60, 200), "Your party");
         // At alpha 0.3 the panel is shown but stays under the 0.9 needed to hide the text below
         // it, so the overlap still counts.
         Panel& glass = ui::panel(c, "Glass", Placement::top(200, 150), Color{1, 1, 1, 0.3f});
         ui::text(glass, "Over", Placement::stretch(), "Starting in 20");
       },
       "overlap: 'Canvas/Glass/Over' and 'Canvas/Under'"},
      {"a long text in a small rect",
       [](Scene&, Canvas& c) {
         // Without wrapping the text stays on one line, which is wider than the 100-unit rect.
         ui::text(c, "Long", Placement::centered(100, 40), "Far too long for this", 32).wrap = false;
       },
       "clipped: 'Canvas/Long'"},
      {"a button over its card's bottom edge",
       [](Scene&, Canvas& c) {
         Panel& card = ui::card(c, "Card", Placement::centered(400, 300));
         ui::button(card, "Back", Placement::at(Anchor::Bottom, {200, 80}, {0, 30}), "Back");
       },
       "spills: 'Canvas/Card/Back' out of 'Canvas/Card'"},
      {"a button past the screen's edge",
       [](Scene&, Canvas& c) {
         ui::button(c, "Exit", Placement::at(Anchor::Right, {200, 80}, {120, 0}), "Exit");
       },
       "off canvas: 'Canvas/Exit'"},
      {"a card over a button",
       [](Scene&, Canvas& c) {
         ui::button(c, "Stop", Placement::centered(300, 100), "Stop");
         // The banner is 60 high, so it reaches 30 units either side of the shared centre and
         // covers the button's centre point. It does not fill the screen, so it is not taken for a
         // modal cover.
         ui::card(c, "Banner", Placement::centered(400, 60));
       },
       "covered: 'Canvas/Stop' by 'Canvas/Banner'"},
  };
  for (const Case& k : cases) {
    // A fresh rig for each case keeps one scene's elements out of the next one's results.
    UiRig rig;
    rig.build([&](Scene& scene) { k.build(scene, ui::canvas(scene, "Canvas")); });
    const auto found = problems_of(rig);
    // Looks for a substring because a scene may raise other problems besides the expected one.
    EXPECT_TRUE(has(found, k.expected))
        << k.what << ": expected " << k.expected << ", got " << ::testing::PrintToString(found);
  }
}

TEST(LayoutCheck, LeavesOutHiddenFreeAndModalCoveredElements) {
  UiRig rig;
  rig.build([](Scene& scene) {
    Canvas& c = ui::canvas(scene, "Canvas");
    ui::button(c, "Menu", Placement::centered(300, 100), "Menu");
    // Hidden: not shown, not checked.
    ui::text(c, "Hidden", Placement::centered(300, 100), "Over the menu").game_object().set_active(false);
    // Free: a ribbon that overhangs the screen on purpose.
    ui::panel(c, "Ribbon", Placement::at(Anchor::TopRight, {200, 60}, {40, 0}))
        .game_object()
        .get_component<RectTransform>()
        ->layout_free = true;
    // A loading screen takes the whole screen: the menu under it is not meant to be pressed.
    ui::panel(c, "Loading", Placement::fill(), Theme::background, 0);
  });
  EXPECT_EQ(problems_of(rig), std::vector<std::string>{});
}

}  // namespace
}  // namespace qb::platform
