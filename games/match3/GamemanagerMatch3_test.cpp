// The Match-3 duel played through its scene: the board component on one device, and whole matches
// on two devices and the in-process relay.
#include "games/match3/GamemanagerMatch3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/match3/Main.h"
#include "games/match3/Scene.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/tween/Tweens.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::match3 {
namespace {

using testing::active;
using testing::click;
using testing::text;

testing::HarnessOptions options(int devices, double delay = 0.0) {
  testing::HarnessOptions o = testing::game_options(register_scene);
  o.devices = devices;
  o.one_way_delay = delay;
  return o;
}

// The `true` lets the search reach the board while its object is switched off, as it is before
// play and at the results.
Main& board_of(platform::Device& d) {
  return *d.scene()->find_component<Main>(true);
}
GamemanagerMatch3& game_of(platform::Device& d) {
  return *d.scene()->find_component<GamemanagerMatch3>();
}

// A flat copy, column by column, so that two moments of a board compare with ==. It cannot show an
// exchange of two gems of one kind; `objects` can.
std::vector<int> kinds(const Match3Board& b) {
  std::vector<int> out;
  for (int c = 0; c < b.width(); ++c) {
    for (int r = 0; r < b.height(); ++r) out.push_back(b.at({c, r}));
  }
  return out;
}

// The gem objects by cell: a swap exchanges two of them in the grid at once.
std::vector<platform::GameObject*> objects(const Main& b) {
  std::vector<platform::GameObject*> out;
  for (int c = 0; c < b.board()->width(); ++c) {
    for (int r = 0; r < b.board()->height(); ++r) out.push_back(b.gem_at({c, r}));
  }
  return out;
}

// Goes through the scene's main camera, so a gesture lands where that cell is drawn.
platform::Vec2 screen_of(platform::Device& d, Cell cell) {
  const platform::Vec3 w = board_of(d).world_of(cell);
  const platform::Vec3 s = platform::Camera::main(d)->world_to_screen_point(w);
  return {s.x, s.y};
}

// A press on one cell released on another (the same cell: a tap), one frame each.
void gesture(testing::Harness& h, platform::Device& d, Cell from, Cell to) {
  auto* input = d.subsystem<platform::Input>();
  input->pointer_down(screen_of(d, from));
  // The press gets a frame of its own; without this step, press and release would reach the board
  // in the same one.
  h.step();
  input->pointer_move(screen_of(d, to));
  input->pointer_up(screen_of(d, to));
  h.step();
}

// Every cell holds a gem object resting at its own cell and no board animation is left.
void expect_settled(platform::Device& d, const char* when) {
  Main& b = board_of(d);
  // A failed ASSERT leaves this helper only, not the test that called it. A caller that loops has
  // to ask HasFatalFailure itself.
  ASSERT_NE(b.board(), nullptr) << when;
  EXPECT_FALSE(b.busy()) << when;
  EXPECT_FALSE(b.board()->has_empty()) << when;
  for (int c = 0; c < b.board()->width(); ++c) {
    for (int r = 0; r < b.board()->height(); ++r) {
      platform::GameObject* g = b.gem_at({c, r});
      ASSERT_NE(g, nullptr) << when << ": a hole at " << c << "," << r;
      // A cell's world position equals its indexes: the gem of cell (3, 5) must rest at x 3, y 5.
      const platform::Vec3 p = g->transform().position();
      ASSERT_NEAR(p.x, static_cast<float>(c), 1e-4f) << when;
      ASSERT_NEAR(p.y, static_cast<float>(r), 1e-4f) << when << ": a floating gem at " << c << "," << r;
    }
  }
}

// The board alone on one device, shown without a match.
struct Board : ::testing::Test {
  testing::Harness h{options(1)};
  platform::Device& d() { return h.master(); }
  // Puts the board up with no match behind it. A fatal failure in settle() here makes googletest
  // skip the test body, so the tests start from a resting board.
  Board() {
    // Set before the scene loads: with no stored name the menu opens with its nickname panel
    // showing.
    d().settings().set_string("PlayerName", "Ann");
    h.load_scene(kBuildIndex);
    h.step();
    d().scene()->find("main_menu_screen")->set_active(false);  // taps reach the board
    d().scene()->find("Match3gameplayObject")->set_active(true);
    settle();
  }
  // Not being busy is not enough, since a resting board that still holds a line has clearing to
  // come. busy() is asked first, so the grid is searched only between animations.
  bool idle() { return !board_of(d()).busy() && board_of(d()).board()->find_match().empty(); }
  // Still for a whole frame: a swap that made no line has gone back too.
  void settle() {
    // Each round waits up to 30 seconds for an idle board and asks again one frame later. Twenty
    // rounds that all fail that second look end the test instead of looping forever.
    for (int tries = 0; tries < 20; ++tries) {
      ASSERT_TRUE(h.run_until([&] { return idle(); }, 30.0));
      h.step();
      if (idle()) return;
    }
    FAIL() << "the board never settles";
  }
};

TEST_F(Board, LinesOfANewBoardScoreInItsFirstFrames) {
  // The seeded board starts with lines of its own: they clear and score before any swap.
  EXPECT_GT(board_of(d())._scoreTotal, 0);
  expect_settled(d(), "after the first cascades");
}

TEST_F(Board, ASwapThatMakesNoLineGoesThereAndBackAndScoresNothing) {
  Main& b = board_of(d());
  // The search swaps on a copy, so the live board and its gem objects stay as they are until the
  // gesture.
  Match3Board grid = *b.board();
  Cell a{0, 0}, c{1, 0};
  bool found = false;
  for (int x = 0; x + 1 < grid.width() && !found; ++x) {
    for (int y = 0; y < grid.height() && !found; ++y) {
      a = {x, y};
      c = {x + 1, y};
      grid.swap(a, c);
      // Two gems of one kind would make no line either, but `kinds` could not show their swap, so
      // the pair must differ.
      found = grid.at(a) != grid.at(c) && grid.find_match().empty();
      // Undone for a found pair as well; the loops then stop with `a` and `c` still naming it.
      grid.swap(a, c);
    }
  }
  ASSERT_TRUE(found);
  const std::vector<int> before = kinds(*b.board());
  const int score = b._scoreTotal;
  gesture(h, d(), a, c);
  EXPECT_NE(kinds(*b.board()), before) << "swapped in the grid at once";
  EXPECT_TRUE(b.busy());
  // The grid is back within the first 0.3 seconds; the second wait gives the gems time to finish
  // travelling before expect_settled looks at their positions.
  h.run_for(0.3);
  EXPECT_EQ(kinds(*b.board()), before) << "and back";
  h.run_for(0.3);
  EXPECT_EQ(b._scoreTotal, score);
  expect_settled(d(), "after the swap back");
}

TEST_F(Board, GesturesPickAndSwapByTheRules) {
  Main& b = board_of(d());
  struct Case {
    const char* name;
    std::vector<std::pair<Cell, Cell>> gestures;  // press, release
    bool swapped;
  };
  // Only cells that share a side swap, by one swipe or by two picks. Column 6 is the last one, so
  // a release at column 7 is off the board and leaves the pressed gem picked.
  const std::vector<Case> cases = {
      {"swipe right", {{{2, 2}, {3, 2}}}, true},
      {"tap then tap the neighbour", {{{2, 2}, {2, 2}}, {{2, 3}, {2, 3}}}, true},
      {"swipe off the board picks that gem, a tap pairs it", {{{6, 2}, {7, 2}}, {{5, 2}, {5, 2}}}, true},
      {"two cells apart", {{{1, 1}, {1, 1}}, {{3, 1}, {3, 1}}}, false},
      {"corner neighbours", {{{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}}, false},
      {"the same gem twice", {{{4, 4}, {4, 4}}, {{4, 4}, {4, 4}}}, false},
  };
  for (const Case& c : cases) {
    settle();
    const std::vector<platform::GameObject*> before = objects(b);
    const int score = b._scoreTotal;
    for (auto [from, to] : c.gestures) gesture(h, d(), from, to);
    // Read before settle(), because a swap that makes no line goes back and would then look like
    // no swap. Gem objects are compared since the two may be of one kind.
    const bool moved = objects(b) != before;
    EXPECT_EQ(moved, c.swapped) << c.name;
    settle();
    // A swapped pair may or may not make a line, so its score is left open; a refused gesture must
    // leave the score alone.
    if (!c.swapped) {
      EXPECT_EQ(b._scoreTotal, score) << c.name;
    }
  }
}

TEST_F(Board, AnotherAnimationOfTheDeviceDoesNotFreezeTheBoard) {
  Main& b = board_of(d());
  platform::GameObject& other = d().scene()->create_object("EasingPanel");
  // Lasts 60 seconds, so it is still running when the score is read 0.4 seconds after the swap. A
  // board that waited for every tween of the device would not have cleared its line by then.
  d().subsystem<platform::Tweens>()->move(other, {0.0f, 100.0f, 0.0f}, 60.0f);
  const std::vector<LineMove> moves = Match3Board(*b.board()).line_moves();
  ASSERT_FALSE(moves.empty());
  const int score = b._scoreTotal;
  gesture(h, d(), moves[0].a, moves[0].b);
  h.run_for(0.4);
  // Three increments are the least a line brings; a longer line or a cascade brings more, hence no
  // exact total.
  EXPECT_GE(b._scoreTotal, score + 3 * b._scoreIncrement);
  settle();
  expect_settled(d(), "after a line");
}

TEST_F(Board, RandomSwipesNeverLeaveAHoleAFloatingGemOrAStuckTween) {
  Main& b = board_of(d());
  // A fixed seed, so a failing swipe comes up again at the same step of the next run.
  platform::Random pick(11);
  for (int i = 0; i < 150; ++i) {
    const Cell from{pick.range(0, b.board()->width()), pick.range(0, b.board()->height())};
    // One draw picks the column or the row and another picks +1 or -1, so `to` is always one cell
    // away. At an edge it can fall outside, such as column -1, which tests swipes off the board
    // too.
    Cell to = from;
    (pick.value() < 0.5f ? to.c : to.r) += pick.value() < 0.5f ? 1 : -1;
    gesture(h, d(), from, to);
    settle();
    expect_settled(d(), "after a swipe");
    if (HasFatalFailure()) return;
  }
}

TEST_F(Board, HidingResetsTheScoreStopsTheSparklesAndShowingBuildsANewBoard) {
  Main& b = board_of(d());
  // Gives the sparkles time to appear, so that finding none after the hide means something.
  h.run_for(1.5);
  EXPECT_GT(b.sparkles_shown(), 0u);
  const std::vector<int> first = kinds(*b.board());
  platform::Scheduler* scheduler = &d().scheduler();
  ASSERT_NE(scheduler, nullptr);
  // Taken while the board shows, so it includes the sparkle schedule; with the board hidden the
  // count must be exactly one less.
  const size_t invokes = scheduler->invoke_count();
  // Repeated because a schedule left behind by a hide, or added twice by a show, would push the
  // count up from round to round.
  for (int round = 0; round < 3; ++round) {
    d().scene()->find("Match3gameplayObject")->set_active(false);
    h.step();
    EXPECT_EQ(b._scoreTotal, 0);
    EXPECT_EQ(b.board(), nullptr);
    EXPECT_EQ(d().scene()->find("GemSparkle"), nullptr) << "no sparkle over the results";
    EXPECT_EQ(scheduler->invoke_count(), invokes - 1) << "the sparkle schedule goes with the board";
    d().scene()->find("Match3gameplayObject")->set_active(true);
    h.step();
    EXPECT_EQ(scheduler->invoke_count(), invokes) << "one schedule, however often it is shown";
  }
  EXPECT_NE(kinds(*b.board()), first);
}

// --- online --------------------------------------------------------------------------------------

struct Duel : ::testing::Test {
  testing::Harness h;
  explicit Duel(double delay = 0.0) : h(options(2, delay)) {
    testing::open_game(h, kBuildIndex);
  }
  GamemanagerMatch3& game(int i) { return game_of(h.device(i)); }
  Main& board(int i) { return board_of(h.device(i)); }
  // A board has its grid while it is shown and null once hidden, so two grids mean that play has
  // begun on both devices.
  bool playing() { return board(0).board() && board(1).board(); }
  void start() {
    ASSERT_FALSE(testing::make_party(h).empty());
    ASSERT_TRUE(h.run_until([&] { return playing(); }, 40.0));
  }
  bool results() { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); }
  // Checks the stored scores and the texts apart, on both devices, so a score that changed without
  // being shown fails as well.
  void totals_are(int p1, int p2) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(game(i).Player_1Score, p1) << "device " << i;
      EXPECT_EQ(game(i).Player_2Score, p2) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), std::to_string(p1)) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), std::to_string(p2)) << "device " << i;
    }
  }
};

TEST_F(Duel, AMatchRunsFortySecondsAndBothDevicesShowTheSameOutcome) {
  start();
  EXPECT_EQ(text(h.master(), "Player_2_NameText"), "Bob");
  EXPECT_EQ(text(h.friend_device(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(h.master(), "GameTimeText"), "40");
  std::vector<std::string> clock;
  // The friend's clock text is looked at while the match runs and kept only when it changes, which
  // leaves one entry for each value shown.
  ASSERT_TRUE(h.run_until(
      [&] {
        const std::string t = text(h.friend_device(), "GameTimeText");
        if (clock.empty() || clock.back() != t) clock.push_back(t);
        return results();
      },
      50.0));
  // 40 down to 0 makes 41 values; a skipped second or a stray text would change the count.
  EXPECT_EQ(clock.size(), 41u);
  EXPECT_EQ(clock.back(), "0");
  // Each board's total went to the other device; the master settled with its copy.
  const int p1 = game(0).Player_1Score;
  const int p2 = game(0).Player_2Score;
  EXPECT_GT(p1 + p2, 0);
  totals_are(p1, p2);
  // The master is player 1, so its panel follows p1 against p2 and the friend's is the mirror
  // image.
  const char* master_panel = p1 > p2 ? "YouWinPanel" : p1 < p2 ? "YoulosePanel" : "DrawPanel";
  const char* friend_panel = p1 > p2 ? "YoulosePanel" : p1 < p2 ? "YouWinPanel" : "DrawPanel";
  EXPECT_TRUE(active(h.master(), master_panel));
  EXPECT_TRUE(active(h.friend_device(), friend_panel));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Ann  " + std::to_string(p1) + "\nBob  " + std::to_string(p2));
  EXPECT_EQ(text(h.friend_device(), "ResultsText"), text(h.master(), "ResultsText"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(board(i).board(), nullptr) << "the board goes at the results";
    EXPECT_EQ(h.device(i).scene()->find("GemSparkle"), nullptr);
  }
}

TEST_F(Duel, EqualTotalsAreADrawOnBothIncludingNothingToNothing) {
  // Both totals are played in one party: the first match ends 0 to 0, and the second, reached by a
  // replay, ends 120 to 120. The second round also shows that a draw leaves no old panel or score
  // behind.
  for (int total : {0, 120}) {
    SCOPED_TRACE(total);
    if (total == 0) {
      start();
    } else {
      click(h.friend_device(), "ReplayButton");
      // Time for the friend's request to reach the master, whose AcceptButton is clicked next.
      h.run_for(0.5);
      click(h.master(), "AcceptButton");
      ASSERT_TRUE(h.run_until([&] { return playing(); }, 20.0));
    }
    // A running board would go on sending totals and overwrite the ones set below.
    board(0).freeze();
    board(1).freeze();
    // Only the master's copy is set. The friend can show these totals only if the announcement
    // carries them over.
    game(0).Player_1Score = game(0).Player_2Score = total;
    // Called directly, so the match ends now instead of after the 40-second clock and the settling
    // wait.
    game(0).GameEnded();
    h.run_for(0.5);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(active(h.device(i), "DrawPanel")) << "device " << i;
      EXPECT_FALSE(active(h.device(i), "YouWinPanel")) << "device " << i;
    }
    totals_are(total, total);
  }
}

// The same duel with messages that take 0.4 seconds each way.
struct SlowDuel : Duel {
  SlowDuel() : Duel(0.4) {}
};

TEST_F(SlowDuel, ATotalStillOnItsWayAtTheEndCountsOnBothDevices) {
  start();
  ASSERT_TRUE(h.run_until([&] { return game(1).seconds_left() == 1; }, 50.0));
  // This stops about 0.1 seconds before the friend's clock shows 0. With 0.4 seconds on the way,
  // the total lands about 0.3 seconds after that 0, and it has to fall within the master's
  // settling wait of 1.5 seconds.
  h.run_for(0.9);
  // The friend's last clearing step, just before its clock shows 0: its total reaches the master
  // after the master's own clock has ended.
  game(1).AddScoreLocal(2, 9990);
  ASSERT_TRUE(h.run_until([&] { return results(); }, 10.0));
  EXPECT_TRUE(active(h.master(), "YoulosePanel"));
  EXPECT_TRUE(active(h.friend_device(), "YouWinPanel"));
  EXPECT_FALSE(active(h.master(), "YouWinPanel")) << "never two winners";
  totals_are(game(0).Player_1Score, 9990);
}

TEST_F(Duel, WhenTheOtherPlayerLeavesTheStayerWinsAndTheClockDoesNotEndItAgain) {
  start();
  h.run_for(5.0);
  h.friend_device().subsystem<platform::NetworkService>()->leave_room(false);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 5.0));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  h.step();
  EXPECT_EQ(board(0).board(), nullptr) << "the board goes";
  const std::string clock = text(h.master(), "GameTimeText");
  // About 35 seconds of the match were left, and the settling wait adds 1.5, so 45 seconds would
  // bring out a clock or a scheduled end that was still alive.
  h.run_for(45.0);
  EXPECT_EQ(text(h.master(), "GameTimeText"), clock) << "the clock stopped";
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_FALSE(active(h.master(), "YoulosePanel"));
  EXPECT_FALSE(active(h.master(), "DrawPanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.") << "no second announcement";
}

TEST_F(Duel, BadTotalsFromTheOtherDeviceChangeNoScore) {
  start();
  // Stopped so that p1 and p2 hold still: any later change must come from the calls below. The
  // half second after it lets totals already sent arrive.
  board(0).freeze();
  board(1).freeze();
  h.run_for(0.5);
  const int p1 = game(0).Player_1Score;
  const int p2 = game(0).Player_2Score;
  // The first two fail the player number check and the next two the range check; 2'000'000'000
  // still fits an int, so it arrives as sent. The last has a valid number and total and fails only
  // on its sender, which is player 2.
  const struct {
    const char* name;
    int player;
    int total;
  } cases[] = {{"no such player", 3, 50},
               {"player 0", 0, 50},
               {"a negative total", 2, -5},
               {"a total no board makes", 2, 2'000'000'000},
               {"player 1's total sent by player 2", 1, 500}};
  for (const auto& c : cases) {
    // Sent straight through the view, past the check in AddScoreLocal. RpcTarget::All runs it on
    // the friend's own device too, where 1 is not the local player number, so both devices must
    // refuse it.
    h.friend_device()
        .scene()
        ->find_component<GamemanagerMatch3>()
        ->game_object()
        .get_component<platform::NetworkView>()
        ->rpc("AddScoreRPC", platform::RpcTarget::All, c.player, c.total);
    h.run_for(0.2);
    EXPECT_EQ(game(0).Player_1Score, p1) << c.name;
    EXPECT_EQ(game(0).Player_2Score, p2) << c.name;
    EXPECT_EQ(game(1).Player_1Score, p1) << c.name;
  }
  // A good one still counts.
  game(1).AddScoreLocal(2, p2 + 30);
  h.run_for(0.2);
  totals_are(p1, p2 + 30);
}

TEST_F(Duel, ManyMatchesInOnePartyLeaveNothingBehind) {
  start();
  size_t objects = 0;
  size_t invokes = 0;
  for (int match = 0; match < 3; ++match) {
    ASSERT_TRUE(h.run_until([&] { return results(); }, 50.0)) << "match " << match;
    h.step();
    const size_t now_objects = h.master().scene()->object_count();
    const size_t now_invokes = h.master().scheduler().invoke_count();
    // The first match only sets the baseline, since things made once and kept are no leak; from
    // the second on, the counts at the results must repeat exactly.
    if (match > 0) {
      EXPECT_EQ(now_objects, objects) << "match " << match;
      EXPECT_EQ(now_invokes, invokes) << "match " << match;
    }
    objects = now_objects;
    invokes = now_invokes;
    click(h.friend_device(), "ReplayButton");
    h.run_for(0.5);
    ASSERT_TRUE(click(h.master(), "AcceptButton"));
    // Waits for play to begin again, so the next round's wait for results cannot be met by the
    // panels of the match just ended.
    ASSERT_TRUE(h.run_until([&] { return playing(); }, 20.0));
  }
}

TEST(Match3Menu, SavingANicknameClosesItsPanel) {
  // No PlayerName is stored here, unlike in the Board fixture, and so the nickname panel is up
  // after the first frame.
  testing::Harness h{options(1)};
  h.load_scene(kBuildIndex);
  h.step();
  ASSERT_TRUE(active(h.master(), "NicknamePanel"));
  testing::type(h.master(), "NickNameText", "Jo");
  h.step();
  ASSERT_TRUE(click(h.master(), "SaveNameButton")) << "no length rule in this game";
  h.step();
  EXPECT_EQ(h.master().settings().get_string("PlayerName"), "Jo");
  EXPECT_FALSE(active(h.master(), "NicknamePanel"));
}

}  // namespace
}  // namespace qb::games::match3
