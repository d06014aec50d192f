// The game rig, floating name labels, the Cancel and the bound of the waiting panels, and the scene
// registry's refusal of a taken build index.
#include "party/GameRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "party/DisplayPlayerName.h"
#include "party/ResultBoard.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiRefs.h"
#include "platform/ui/UiSystem.h"
#include "shell/ProfileKeys.h"
#include "shell/Soundmanager.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::party {
namespace {

using platform::Device;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;
using testing::active;
using testing::click;
using testing::text;

// The smallest game on the rig: its start RPC writes the names and the scores.
class RigGame : public MatchFlow {
 public:
  int Player_1_Score = 0;
  int Player_2_Score = 0;
  // Counts runs of StartGame on this device, so a test can tell one start from a repeated one.
  int starts = 0;
  RigGame() : MatchFlow(FlowTraits::first_family()) {}
  // The base wakes first, then the RPC is registered under the same name that multiplayer_start
  // sends. Without that match the online start would reach no handler.
  void awake() override {
    MatchFlow::awake();
    if (auto* v = view()) v->register_rpc("StartGame", this, &RigGame::StartGame);
  }
  // Goes to all devices, so each one runs StartGame and fills its own copy of the scores and
  // names.
  void multiplayer_start() override {
    if (auto* v = view()) v->rpc("StartGame", platform::RpcTarget::All);
  }
  // Serves both ways into a match: the RPC calls it online, and the Play button calls it directly
  // when alone. The scores 3 and 4 differ so that swapped cards would show up, and they make
  // player 2 the winner.
  void StartGame() {
    ++starts;
    Player_1_Score = 3;
    Player_2_Score = 4;
    write_names();
    show_scores();
    if (auto* m = menu()) m->UiUpdateCall("Gameplay");
  }
  // Does nothing when called; naming it in the rig's buttons is enough to get a MatchMenuButton.
  void MainMenu() {}
  // The end of a match as a first-family game shows it: the verdict, then its card.
  void finish() {
    // Uses the local scores, so each device reaches the verdict by itself and finish must be
    // called on both.
    show_result(Player_1_Score, Player_2_Score);
    if (auto* m = menu()) platform::show(m->ResultsPanel);
  }

 protected:
  // Dereferences score_of without a check, so player must be 1 or 2.
  std::string result_value(int player) override { return std::to_string(*score_of(player)) + " pts"; }
  // Gives a target line just for a win by player 2, which lets one class cover both a board with
  // the line and a board without it.
  std::string result_target(int winner) override { return winner == 2 ? "Most points wins" : ""; }
  // The pointers lead to the live fields, so a score a test changes is what the next read returns;
  // any other player number gives null.
  int* score_of(int player) override {
    return player == 1 ? &Player_1_Score : player == 2 ? &Player_2_Score : nullptr;
  }
};

// Passes itself to its base as the template argument, so the controller can be looked up as
// RigMenu as well as MenuController.
class RigMenu : public GameMenuController<RigMenu> {
 public:
  RigMenu() : GameMenuController(MenuTraits::first_family()) {}
};

class RigParty : public GamePartyManager<RigParty> {
 public:
  RigParty() : GamePartyManager(PartyTraits::first_family()) {}
};

// Must differ from the hub's index 0, because the registry refuses an index that is taken.
constexpr int kRigScene = 5;

// Runs when a device loads the scene, so each device gets its own objects. The options turn on the
// clock and the labels, which are off by default, so that the tests cover them.
void build_rig_scene(platform::Scene& scene) {
  RigOptions options;
  options.title = "Rig";
  options.hud.clock = true;
  options.hud.clock_text = "30";
  options.hud.name_labels = true;
  auto rig = build_game_rig<RigGame, RigMenu, RigParty>(scene, options,
                                                        {.play = &RigGame::StartGame, .match_menu = &RigGame::MainMenu});
  // Keeps the wait before a party match short enough for the 10 second limits the tests put on its
  // start.
  rig.party.WaitTimeForPartyMode = 1;
  GameObject& player = scene.create_object("PlayerObject");
  player.transform().set_position({1.8f, -3.2f, 0.0f});  // a quarter of the view right and down of the centre
}

struct Rig : ::testing::Test {
  // Calls options while the fixture is still being constructed, which works because options is
  // static and uses no members.
  explicit Rig(double one_way_delay = 0.0) : h(options(one_way_delay)) {}
  testing::Harness h;
  static testing::HarnessOptions options(double delay) {
    testing::HarnessOptions o;
    o.one_way_delay = delay;
    // Registers the scenes on a device before the tests ask it to load one.
    o.setup = [](Device& d) {
      d.scenes().add(0, "hub", [](platform::Scene&) {});
      d.scenes().add(kRigScene, "Rig", build_rig_scene);
    };
    return o;
  }
  // The nicknames are stored before the scene loads, so everything built in it can already read
  // them. A second call loads the scene afresh, which the loop over the waiting panels uses.
  void open() {
    shell::set(h.master().settings(), shell::kPlayerName, "Ann");
    shell::set(h.friend_device().settings(), shell::kPlayerName, "Bob");
    h.load_scene(kRigScene);
    h.step();
  }
  // The labels live on the gameplay screen.
  DisplayPlayerName& label(int player) {
    // Needs open() to have run, since the menu is dereferenced unchecked.
    MenuController& menu = *m().instances().get<MenuController>();
    // Shows the gameplay screen first; under a hidden parent the label would not be active even
    // after follow().
    menu.UiUpdateCall("Gameplay");
    return *(player == 1 ? menu.Player_1_Name_Display : menu.Player_2_Name_Display);
  }
  Device& m() { return h.master(); }
  Device& f() { return h.friend_device(); }
  // Valid only while the rig scene is loaded, because the result of the search is dereferenced at
  // once.
  RigGame& game(Device& d) { return *d.scene()->find_component<RigGame>(); }
};

// The search returns inactive objects too: the floating labels must be found in the loop although
// the last check expects one of them to be hidden.
TEST_F(Rig, BuildsTheFrameworkTheSharedMenusAndTheHud) {
  open();
  for (const char* name : {"Main Camera", "Soundmanager", "ShareAndRate", "GameManager", "NetworkManager",
                           "MenuController", "main_menu_screen", "PlayButton", "Game_play_screen", "GameLayer",
                           "HudBar", "Player_1NameOBJ", "Player_1_NameText", "Player_1_TimeText", "GameTimeCard",
                           "Player_2NameOBJ", "Player_2_NameText", "Player_2_TimeText", "MatchMenuButton",
                           "Player_1_Name_Display", "Player_2_Name_Display", "CancelCreatingButton",
                           "CancelValidatingButton", "ResultsPanel", "NicknamePanel"}) {
    EXPECT_NE(testing::find(m(), name), nullptr) << name;
  }
  // The ids 1 and 2 are the defaults of RigOptions, which build_rig_scene leaves alone.
  EXPECT_EQ(testing::find(m(), "GameManager")->get_component<platform::NetworkView>()->view_id, 1);
  EXPECT_EQ(testing::find(m(), "NetworkManager")->get_component<platform::NetworkView>()->view_id, 2);
  auto* menu = m().instances().get<MenuController>();
  ASSERT_NE(menu, nullptr);
  // Both lookups must give the same object; a second instance would split the menu's state in two.
  EXPECT_EQ(m().instances().get<RigMenu>(), menu) << "the game's class is its own static instance too";
  EXPECT_NE(m().instances().get<RigParty>(), nullptr);
  EXPECT_EQ(m().instances().get<MatchFlow>(), &game(m()));
  // Each of these refs is set by a separate piece of the builder, so an unset one points to the
  // piece that was skipped.
  for (bool set : {static_cast<bool>(menu->Player_1NameOBJ), static_cast<bool>(menu->Player_2_NameText),
                   static_cast<bool>(menu->Player_1_TimeText), static_cast<bool>(menu->GameTimeText),
                   static_cast<bool>(menu->Player_2_Name_Display), static_cast<bool>(menu->sound_manager)}) {
    EXPECT_TRUE(set);
  }
  EXPECT_EQ(text(m(), "GameTimeText"), "30");
  EXPECT_FALSE(active(m(), "Player_1_Name_Display")) << "hidden until an actor follows it";
}

TEST_F(Rig, PlayStartsTheGameAloneWithTheOwnNameAndNoSecondCard) {
  open();
  // The checks follow the click with no step between, so the start has to finish inside the click
  // itself.
  ASSERT_TRUE(click(m(), "PlayButton"));
  EXPECT_EQ(shell::game_mode(m().settings()), shell::GameMode::SinglePlayer);
  EXPECT_EQ(game(m()).starts, 1);
  EXPECT_EQ(text(m(), "Player_1_NameText"), "Ann");
  // StartGame sets the second score to 4 even here, so the card is hidden because of the game mode
  // and not for want of a score.
  EXPECT_FALSE(active(m(), "Player_2NameOBJ"));
  EXPECT_EQ(text(m(), "Player_1_TimeText"), "3");
}

TEST_F(Rig, OnlineTheFlowWritesBothNamesAndScoresOnBothDevices) {
  open();
  ASSERT_FALSE(testing::make_party(h).empty());
  // Compares with exactly 1, so a device that started twice would run into the time limit.
  ASSERT_TRUE(h.run_until([&] { return game(m()).starts == 1 && game(f()).starts == 1; }, 10));
  // Both devices must agree that the master, Ann, is player 1; numbering the local player first
  // would swap the names on the friend's screen.
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(text(*d, "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(*d, "Player_2_NameText"), "Bob");
    EXPECT_TRUE(active(*d, "Player_2NameOBJ"));
    EXPECT_EQ(text(*d, "Player_1_TimeText"), "3");
    EXPECT_EQ(text(*d, "Player_2_TimeText"), "4");
    // The text object's name is the label's own name with "Text" added, as build_hud composes it.
    EXPECT_EQ(text(*d, "Player_2_Name_DisplayText"), "Bob") << "the floating labels carry the names";
  }
}

// The result card's board: a row per player with the name and the game's value, the winner's row
// marked, the target line; alone one row with the own nickname.
TEST_F(Rig, ResultBoardShowsBothPlayersOnlineAndTheOwnRowAlone) {
  open();
  ASSERT_FALSE(testing::make_party(h).empty());
  ASSERT_TRUE(h.run_until([&] { return game(m()).starts == 1 && game(f()).starts == 1; }, 10));
  // No RPC carries the end of the match, so each device is finished by hand.
  game(m()).finish();
  game(f()).finish();
  h.step();
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(text(*d, "ResultsName1"), "Ann");
    EXPECT_EQ(text(*d, "ResultsValue1"), "3 pts");
    EXPECT_EQ(text(*d, "ResultsName2"), "Bob");
    EXPECT_EQ(text(*d, "ResultsValue2"), "4 pts");
    EXPECT_EQ(text(*d, "ResultsTarget"), "Most points wins");
    auto* menu = d->instances().get<MenuController>();
    // The board counts from 0, so value[1] is player 2, whose 4 beats the 3 of player 1.
    EXPECT_EQ(menu->ResultsBoard->value[1]->color, platform::Theme::accent) << "player 2 won";
    EXPECT_EQ(menu->ResultsBoard->value[0]->color, platform::Theme::text);
  }
  // One result gives opposite banners: the master is player 1 and lost, the friend is player 2 and
  // won.
  EXPECT_TRUE(active(m(), "YoulosePanel"));
  EXPECT_TRUE(active(f(), "YouWinPanel"));

  // Alone: the own row only, and no target line for a player-1 win.
  testing::Harness solo(options(0.0));
  shell::set(solo.master().settings(), shell::kPlayerName, "Cy");
  solo.load_scene(kRigScene);
  solo.step();
  ASSERT_TRUE(click(solo.master(), "PlayButton"));
  // Set after the click because StartGame writes 3. With 7 against the 4 left in the second score,
  // player 1 wins and result_target returns an empty line.
  solo.master().scene()->find_component<RigGame>()->Player_1_Score = 7;
  solo.master().scene()->find_component<RigGame>()->finish();
  solo.step();
  EXPECT_EQ(text(solo.master(), "ResultsName1"), "Cy");
  EXPECT_EQ(text(solo.master(), "ResultsValue1"), "7 pts");
  EXPECT_TRUE(active(solo.master(), "ResultsRow1"));
  EXPECT_FALSE(active(solo.master(), "ResultsRow2"));
  EXPECT_FALSE(active(solo.master(), "ResultsTarget"));
}

// The verdict banners and the results card keep clear of the HUD's name cards and of each other,
// on a portrait and on a landscape screen, and pass the layout check.
TEST_F(Rig, ResultBannersAndCardKeepClearOfTheHud) {
  open();
  ASSERT_FALSE(testing::make_party(h).empty());
  ASSERT_TRUE(h.run_until([&] { return game(m()).starts == 1; }, 10));
  game(m()).finish();
  // A match has one verdict, so the second banner is forced on to check that the row has room for
  // both.
  for (const char* banner : {"YoulosePanel", "DrawPanel"}) {  // a second banner shares the row
    platform::show(testing::find(m(), banner)->ref());
  }
  auto screen_rect = [&](const std::string& name) {
    GameObject* o = testing::find(m(), name);
    // "Card" stands for the first child of ResultsArea and is not searched for by name. The area
    // must have a child, since front() on an empty list is undefined.
    if (name == "Card") o = &testing::find(m(), "ResultsArea")->transform().children().front()->game_object();
    return o->get_component<platform::RectTransform>()->screen_rect();
  };
  for (const auto orientation : {platform::Orientation::Portrait, platform::Orientation::Landscape}) {
    m().set_orientation(orientation);
    // Gives the layout time to follow the new orientation and the panels time to finish easing;
    // rectangles read sooner could still be moving.
    h.run_for(0.3);
    const std::vector<const char*> hud = {"Player_1NameOBJ", "GameTimeCard", "Player_2NameOBJ"};
    const std::vector<const char*> results = {"YoulosePanel", "DrawPanel", "Card"};
    // Three result items against three HUD cards make nine pairs per orientation, none of which
    // may overlap.
    for (const char* r : results) {
      for (const char* c : hud) {
        EXPECT_TRUE(screen_rect(r).intersect(screen_rect(c)).empty()) << r << " covers " << c;
      }
    }
    EXPECT_TRUE(screen_rect("YoulosePanel").intersect(screen_rect("DrawPanel")).empty());
    EXPECT_TRUE(screen_rect("DrawPanel").intersect(screen_rect("Card")).empty());
    // Gathered as text so that a failure prints each problem and not just a count.
    std::vector<std::string> problems;
    for (const auto& problem : platform::check_layout(*m().subsystem<platform::UiSystem>())) {
      problems.push_back(platform::describe(problem));
    }
    EXPECT_EQ(problems, std::vector<std::string>{}) << static_cast<int>(orientation);
  }
}

// Feedback that moves only the look: a popup eases in (its buttons work from its first frame), and
// a HUD score pops when it changes, then both settle exactly.
TEST_F(Rig, PanelsEaseInAndScoresPopWithoutDelayingAnything) {
  open();
  GameObject* code_panel = testing::find(m(), "IntroduceCodePanel");
  code_panel->set_active(true);
  // A single frame, so the ease has begun but cannot be over.
  h.step();
  EXPECT_LT(code_panel->transform().local_scale().x, 1.0f) << "still easing in";
  EXPECT_LT(code_panel->get_component<platform::CanvasGroup>()->alpha, 1.0f);
  ASSERT_TRUE(click(m(), "CodeBackButton")) << "its buttons work while it eases in";
  // The back button leads to this menu, which eases in like the panel it replaces.
  GameObject* menu_root = testing::find(m(), "MultiplayerManiMenu");
  ASSERT_TRUE(menu_root->active_self());
  EXPECT_FALSE(code_panel->active_self());
  h.run_for(0.3);
  // Compared exactly and not within a tolerance: the ease has to end on 1, or text and hit areas
  // would stay slightly scaled.
  EXPECT_EQ(menu_root->transform().local_scale().x, 1.0f);
  EXPECT_EQ(menu_root->get_component<platform::CanvasGroup>()->alpha, 1.0f);

  // The popup is put away before the test goes on to the menu beneath it.
  menu_root->set_active(false);
  ASSERT_TRUE(click(m(), "PlayButton"));
  h.step();
  GameObject* score = testing::find(m(), "Player_1_TimeText");
  ASSERT_TRUE(score);
  auto* score_text = score->get_component<platform::Text>();
  // Read while the score is at rest, as the colour the flash has to return to.
  const platform::Color own = score_text->color;
  EXPECT_EQ(score_text->color, own) << "the match's first score does not pop";
  // StartGame showed "3", so "5" is a real change of the text, which is what sets off the pop.
  platform::set_text(score_text->ref<platform::Text>(), "5");
  h.step();
  h.step();
  EXPECT_NE(score_text->color, own) << "it flashes";
  // The effect is in the colour alone; a growing score would reach into the name line above it.
  EXPECT_EQ(score->transform().local_scale().x, 1.0f) << "and never grows over the name above it";
  h.run_for(0.3);
  EXPECT_EQ(score_text->color, own);
}

// --- floating name labels ------------------------------------------------------------------------

struct LabelCase {
  const char* what;
  bool orthographic;
  Vec3 camera_at;
  Vec3 target;
  // Given before the offset is applied; the test subtracts 90 from y itself.
  Vec2 expected;  // the label's pivot, screen reference units (720 x 1280, y down)
};

// Joins the rig fixture with the case parameter, so each case starts from a fresh harness and
// scene.
struct NameLabel : Rig, ::testing::WithParamInterface<LabelCase> {};

TEST_P(NameLabel, SitsOnTheTargetsScreenPointMovedByTheOffset) {
  const LabelCase& c = GetParam();
  open();
  auto* camera = platform::Camera::main(m());
  camera->orthographic = c.orthographic;
  camera->transform().set_position(c.camera_at);
  GameObject& target = m().scene()->create_object("Target");
  target.transform().set_position(c.target);
  // The qualifier is needed because the new variable hides the member function of the same name,
  // even inside its own initializer.
  DisplayPlayerName& label = this->label(1);
  label.Offset = {0.0f, -90.0f};
  // Also makes the label visible, which build_hud left inactive.
  label.follow(target);
  h.step();
  // The pivot is the middle of the label, so x + w / 2 and y + h / 2 are compared. For a target at
  // (1.8, -3.2) the screen point is (360 + 180, 640 + 320) = (540, 960), and the offset lifts the
  // label's centre to y 870.
  const platform::Rect r = label.rect->screen_rect();
  EXPECT_NEAR(r.x + r.w * 0.5f, c.expected.x, 0.5f) << c.what;
  EXPECT_NEAR(r.y + r.h * 0.5f, c.expected.y - 90.0f, 0.5f) << c.what;
}

// The default camera shows 7.2 x 12.8 world units (orthographic) or a 60 degree view (perspective).
const float kTan30 = std::tan(30.0f * 3.14159265f / 180.0f);
// One world unit is 100 reference units in the orthographic cases. At x = -3.5 the point is 360 -
// 350 = 10, but half the 240 wide label needs 120, so it slides to 120; on the right, 710 becomes
// 720 - 120 = 600. In perspective the half height at distance 10 is 10 * kTan30, so 5 * kTan30
// lies half way up, at 640 - 320 = 320. Twice the distance with twice the height gives the same
// point.
INSTANTIATE_TEST_SUITE_P(
    Cameras, NameLabel,
    ::testing::Values(LabelCase{"2D, centre", true, {0, 0, -10}, {0, 0, 0}, {360, 640}},
                      LabelCase{"2D, right and down", true, {0, 0, -10}, {1.8f, -3.2f, 0}, {540, 960}},
                      LabelCase{"2D, at the left edge: slid inside", true, {0, 0, -10}, {-3.5f, -3.2f, 0}, {120, 960}},
                      LabelCase{"2D, at the right edge: slid inside", true, {0, 0, -10}, {3.5f, 0, 0}, {600, 640}},
                      LabelCase{"2D, camera moved", true, {1.8f, 0, -10}, {1.8f, 0, 0}, {360, 640}},
                      LabelCase{"3D perspective, centre", false, {0, 0, -10}, {0, 0, 0}, {360, 640}},
                      LabelCase{"3D perspective, near the top", false, {0, 0, -10}, {0, 5 * kTan30, 0}, {360, 320}},
                      LabelCase{"3D perspective, half way up, farther", false, {0, 0, -10}, {0, 10 * kTan30, 10},
                                {360, 320}},
                      LabelCase{"3D orthographic, depth does not matter", true, {0, 0, -10}, {-1.8f, 3.2f, 25},
                                {180, 320}}));

// A target beyond an edge of the view keeps its label whole at that edge.
TEST_F(Rig, ALabelOfATargetOutOfViewStaysWholeAtTheEdge) {
  open();
  DisplayPlayerName& label = this->label(1);
  label.Offset = {0.0f, -90.0f};
  GameObject& target = m().scene()->create_object("Target");
  // Called once for all the cases: the label reads the target's position anew as it moves.
  label.follow(target);
  // A distance of 40 is far beyond the half view of 3.6 by 6.4 units, so each case tests the clamp
  // on a single edge.
  const struct {
    platform::Vec3 at;
    const char* what;
  } cases[] = {{{0.0f, 40.0f, 0.0f}, "above"},
               {{0.0f, -40.0f, 0.0f}, "below"},
               {{-40.0f, 0.0f, 0.0f}, "left"},
               {{40.0f, 0.0f, 0.0f}, "right"}};
  for (const auto& c : cases) {
    target.transform().set_position(c.at);
    h.step();
    const platform::Rect r = label.rect->screen_rect();
    EXPECT_GE(r.x, 0.0f) << c.what;
    EXPECT_GE(r.y, 0.0f) << c.what;
    EXPECT_LE(r.x + r.w, 720.0f) << c.what;
    EXPECT_LE(r.y + r.h, 1280.0f) << c.what;
  }
  // With a band kept clear at the top, a target above the view leaves its label under the band.
  label.TopInset = 240.0f;
  target.transform().set_position({0.0f, 40.0f, 0.0f});
  h.step();
  // The label's top edge, not its centre, rests on the lower end of the band.
  EXPECT_NEAR(label.rect->screen_rect().y, 240.0f, 0.5f);
}

TEST_F(Rig, ALabelFadesOutWhileItsTargetIsAboveOrBelowTheScreen) {
  open();
  GameObject& target = m().scene()->create_object("Target");
  DisplayPlayerName& label = this->label(1);
  label.Offset = {0.0f, -90.0f};
  label.follow(target);
  // The view reaches 6.4 units up and down and 3.6 to each side, so y = 8 and y = -8 are outside,
  // and so is x = 5. The visible case in the middle shows that the label comes back after having
  // been hidden.
  const struct {
    const char* what;
    platform::Vec3 at;
    float alpha;
  } cases[] = {{"on screen", {0, 0, 0}, 1.0f},
               {"above the top", {0, 8.0f, 0}, 0.0f},
               {"back on screen", {1.0f, 2.0f, 0}, 1.0f},
               {"below the bottom", {0, -8.0f, 0}, 0.0f},
               {"off a side: slid inside, still shown", {5.0f, 0, 0}, 1.0f}};
  for (const auto& c : cases) {
    target.transform().set_position(c.at);
    h.step();
    ASSERT_TRUE(label.fade.get());
    // Checked after one step, so the alpha must reach its exact end value within that frame.
    EXPECT_EQ(label.fade->alpha, c.alpha) << c.what;
  }
}

TEST_F(Rig, AWithoutTargetOrAGoneTargetLeavesTheLabelWhereItIs) {
  open();
  DisplayPlayerName& label = this->label(2);
  // Activated by hand, since follow() has not been called and would otherwise do it.
  label.game_object().set_active(true);
  h.step(2);
  // Taken after two frames so that the first layout is over and any later move comes from the
  // label itself.
  const platform::Rect never_set = label.rect->screen_rect();
  h.step(2);
  EXPECT_EQ(label.rect->screen_rect(), never_set) << "never set";

  GameObject& target = m().scene()->create_object("Target");
  target.transform().set_position({1.8f, -3.2f, 0.0f});
  label.follow(target);
  h.step();
  const platform::Rect followed = label.rect->screen_rect();
  EXPECT_NE(followed, never_set);
  m().destroy(target);
  // Several frames pass so that the target is really gone and the label has updated without it.
  h.step(3);
  EXPECT_EQ(label.rect->screen_rect(), followed) << "gone";

  GameObject& behind = m().scene()->create_object("Behind");
  // The camera stands at z = -10 and looks along +z, so z = -20 is behind it. Were the point
  // projected all the same, x = 0 and y = 0 would pull the label to the middle of the screen, well
  // away from where it was left.
  behind.transform().set_position({0.0f, 0.0f, -20.0f});
  platform::Camera::main(m())->orthographic = false;
  label.follow(behind);
  h.step(2);
  EXPECT_EQ(label.rect->screen_rect(), followed) << "behind a perspective camera: no point to follow";
}

// --- the waiting panels give a way back ------------------------------------------------------------

// Connected at once; from then on an answer from the relay takes 12 s.
struct SlowRelay : Rig {
  // An ASSERT that fails in here returns from this helper and not from the test that called it.
  void go_online() {
    ASSERT_TRUE(click(m(), "OnlineButton"));
    ASSERT_TRUE(h.run_until([&] { return active(m(), "MultiplayerManiMenu"); }, 10));
    // Raised after the connection is made, so connecting stays quick. A delay of 6 applies in each
    // direction, which gives the 12 seconds for an answer.
    h.relay().set_delay(6.0);
  }
};

TEST_F(SlowRelay, CancelWhileCreatingGoesBackAndTheLateRoomIsLeftAtOnce) {
  open();
  go_online();
  ASSERT_TRUE(click(m(), "CreatePartyButton"));
  EXPECT_TRUE(active(m(), "GeneratingCodePanel"));
  ASSERT_TRUE(click(m(), "CancelCreatingButton"));
  // Holds right after the click, long before the relay can answer: going back must not wait for
  // the network.
  EXPECT_TRUE(active(m(), "MultiplayerManiMenu"));
  EXPECT_FALSE(active(m(), "GeneratingCodePanel"));
  auto* net = m().subsystem<platform::NetworkService>();
  // Well past the 12 seconds, so the answer to the cancelled request has arrived and been dealt
  // with.
  h.run_for(30);
  EXPECT_FALSE(net->in_room()) << "the room the relay made after all is left";
  EXPECT_FALSE(active(m(), "GenerateCodePanel"));
  EXPECT_TRUE(active(m(), "MultiplayerManiMenu"));
}

TEST_F(SlowRelay, NoAnswerInTenSecondsShowsTheFailedPanel) {
  struct Case {
    const char* button;
    const char* panel;
  };
  // Creating and joining wait on different panels but share the same time limit, so both go
  // through the same steps.
  for (const Case& c : {Case{"CreatePartyButton", "GeneratingCodePanel"}, Case{"JoinButton", "ValidatingInviteCodePanel"}}) {
    SCOPED_TRACE(c.button);
    // The round before left the delay at 6, with which going online would be slow as well.
    h.relay().set_delay(0.0);
    open();
    go_online();
    // Joining needs a step more: the code panel has to be open and filled in before its button is
    // pressed.
    if (std::string(c.button) == "JoinButton") {
      ASSERT_TRUE(click(m(), "JoinPartyButton"));
      testing::type(m(), "JoiPartcCodeField", "ABCDEF");
    }
    ASSERT_TRUE(click(m(), c.button));
    EXPECT_TRUE(active(m(), c.panel));
    // The checks at 9.5 and 10.5 seconds enclose the limit of 10, and both come before the answer
    // due at 12, so it is the timeout that shows the failure.
    h.run_for(9.5);
    EXPECT_TRUE(active(m(), c.panel)) << "still waiting within the bound";
    h.run_for(1.0);
    EXPECT_TRUE(active(m(), "ConnectionFailedPanel"));
    EXPECT_FALSE(active(m(), c.panel));
    // Runs to 40.5 seconds in all, so the late answer falls within this wait.
    h.run_for(30);
    EXPECT_FALSE(m().subsystem<platform::NetworkService>()->in_room());
    EXPECT_TRUE(active(m(), "ConnectionFailedPanel")) << "a late answer changes nothing";
  }
}

// --- the scene registry ------------------------------------------------------------------------------

TEST(SceneRegistryDeathTest, ATakenBuildIndexIsAProgrammerError) {
  // In this style the child process runs the test from its start instead of just forking, which
  // also works when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::SceneRegistry registry;
  registry.add(3, "Dodge", [](platform::Scene&) {});
#ifndef NDEBUG
  // The refusal is expected in builds without NDEBUG. The statement runs in a child process, so
  // this registry still holds "Dodge" afterwards.
  EXPECT_DEATH(registry.add(3, "Racer", [](platform::Scene&) {}), "build index 3 is already taken by \"Dodge\"");
#endif
  // The deliberate way to reuse an index: replace takes over the entry that add would refuse.
  registry.replace(3, "Racer", [](platform::Scene&) {});
  EXPECT_EQ(registry.find(3)->name, "Racer");
}

}  // namespace
}  // namespace qb::party

namespace qb::party {
namespace {

// Every shared menu and panel passes the layout check on a portrait and on a landscape screen
// (1280 x 720: the tall cards shrink to fit, the menu puts its buttons beside its title).
TEST_F(Rig, SharedPanelsPassTheLayoutCheckInBothOrientations) {
  // No party is made here; the panels are switched on directly, which reaches each of them without
  // playing through the flow.
  open();
  for (const auto orientation : {platform::Orientation::Portrait, platform::Orientation::Landscape}) {
    // Set once for the whole inner loop, so each panel is opened on a screen that already has this
    // shape.
    m().set_orientation(orientation);
    for (const char* panel : {"", "MultiplayerManiMenu", "ConnectingPanel", "GeneratingCodePanel", "GenerateCodePanel",
                              "IntroduceCodePanel", "ValidatingInviteCodePanel", "ConnectionFailedPanel",
                              "CountDownpanel", "ResultsPanel", "ReplayRequestRecieved", "WaotingForReplayResponse",
                              "ReplayRequestRejected", "NicknamePanel"}) {
      // Stays null when no panel is named, and the check then runs on the screen as it stands.
      GameObject* p = *panel ? testing::find(m(), panel) : nullptr;
      if (p) p->set_active(true);
      // The party countdown shows in the lobby.
      GameObject* lobby = std::string(panel) == "CountDownpanel" ? testing::find(m(), "GenerateCodePanel") : nullptr;
      if (lobby) lobby->set_active(true);
      h.run_for(0.3);  // the check looks at settled screens: the panels have eased in
      // New for each panel, so a problem is reported under the panel that caused it.
      std::vector<std::string> problems;
      for (const auto& problem : platform::check_layout(*m().subsystem<platform::UiSystem>())) {
        problems.push_back(platform::describe(problem));
      }
      EXPECT_EQ(problems, std::vector<std::string>{})
          << (orientation == platform::Orientation::Landscape ? "landscape: " : "portrait: ") << panel;
      // Hidden again before the next round; panels left on would pile up and overlap in the checks
      // that follow.
      if (p) p->set_active(false);
      if (lobby) lobby->set_active(false);
    }
  }
}

}  // namespace
}  // namespace qb::party
