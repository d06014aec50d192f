// Score it's matches through the scene: single player on one device, online on two.
#include "games/score_it/ScoreitGameManager.h"

#include <vector>

#include "games/score_it/NetworkManager_ScoreIt.h"
#include "games/score_it/ScoreitFixture.h"
#include "platform/ads/AdService.h"
#include "platform/net/NetworkService.h"

namespace qb::games::score_it {
namespace {

using testing::active;
using testing::click;
using testing::text;

// Adds match steps to the fixture, where i picks the device: 0 is Ann's, the creator and player 1,
// and 1 is Bob's, player 2. A failed ASSERT in these helpers ends only the helper, not the test
// that called it, so the test's own checks still run after it.
struct Matches : ScoreitFixture {
  bool banner(int i) { return dev(i).subsystem<platform::AdService>()->banner_requested(); }
  bool results_shown(int i) { return game(i).State == GameState::Finish; }
  // A clean basket with the ball now waiting on device i: the basket is held above it first.
  void clean_basket(int i) {
    ASSERT_TRUE(h.run_until([&] { return waiting(i) != nullptr; }, 2.0));
    // The basket goes to the ball's own x, so a shot at 90 degrees rises and falls straight
    // through it.
    hold_basket(i, {ball_position(i).x, 1.8f});
    // The sum covers either player number, so the helper also serves device 1 online, where a
    // basket raises Player_2_Score and leaves Player_1_Score alone.
    const int before = game(i).Player_1_Score + game(i).Player_2_Score;
    shoot(i, 90);
    ASSERT_TRUE(h.run_until([&] { return game(i).Player_1_Score + game(i).Player_2_Score != before; }, 3.0));
  }
  // Both devices in a party, the party countdown run, the match started on both.
  void online_match() {
    // The party's own 20-second countdown is tested with the party manager; one second will do here.
    dev(0).scene()->find_component<NetworkManager_ScoreIt>()->WaitTimeForPartyMode = 1;
    ASSERT_FALSE(testing::make_party(h).empty());
    ASSERT_TRUE(h.run_until([&] { return game(0).State == GameState::Playing && game(1).State == GameState::Playing; },
                            30.0));
  }
  // The texts of `name` on device i, one entry per change, while `seconds` pass.
  std::vector<std::string> watch(int i, const std::string& name, double seconds) {
    std::vector<std::string> seen;
    const double end = h.clock().now() + seconds;
    while (h.clock().now() < end) {
      h.step();
      const std::string t = active(dev(i), name) ? text(dev(i), name) : "";
      // A hidden label reads as empty and adds nothing, and a text equal to the last entry is
      // dropped: 30, 30, hidden, 29 gives {"30", "29"}.
      if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
    }
    return seen;
  }
  void replay() {
    // Both devices must be showing online results: the request goes out from device 0, and the
    // step lets it reach device 1 before that one accepts. Both stay at Finish until StartGame
    // runs again, so Playing proves a new match.
    ASSERT_TRUE(click(dev(0), "ReplayButton"));
    h.step();
    ASSERT_TRUE(click(dev(1), "AcceptButton"));
    ASSERT_TRUE(h.run_until([&] { return game(0).State == GameState::Playing && game(1).State == GameState::Playing; }));
  }
};

// Both ends are included: count_down(3, 1) gives {"3", "2", "1"}, and a from below to gives an
// empty list.
std::vector<std::string> count_down(int from, int to) {
  std::vector<std::string> out;
  for (int t = from; t >= to; --t) out.push_back(std::to_string(t));
  return out;
}

// --- single player ---------------------------------------------------------------------------------

TEST_F(Matches, SinglePlayerRunsThirtySecondsAndEndsWithTheScore) {
  EXPECT_TRUE(banner(0)) << "the banner shows on the menu";
  EXPECT_EQ(game(0).State, GameState::Menu);
  single_player();
  EXPECT_EQ(game(0).State, GameState::Playing);
  EXPECT_FALSE(game(0).IsMP);
  EXPECT_FALSE(banner(0));
  EXPECT_TRUE(active(dev(0), "Game_play_screen"));
  EXPECT_FALSE(active(dev(0), "main_menu_screen"));
  EXPECT_FALSE(active(dev(0), "Player_2NameOBJ"));
  EXPECT_FALSE(active(dev(0), "CountDownTimerObject")) << "no countdown alone";
  EXPECT_EQ(text(dev(0), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(dev(0), "Player_1_TimeText"), "0");
  EXPECT_EQ(text(dev(0), "GameTime"), "30");

  clean_basket(0);
  // The first tick comes 1 s after the start and the second at 2 s, so the basket above has to
  // land between them for the list to open with 29. Another 29.5 s then carries the watch past the
  // last tick at 30 s.
  EXPECT_EQ(watch(0, "GameTime", 29.5), count_down(29, 0));
  EXPECT_EQ(game(0).State, GameState::Finish);
  EXPECT_TRUE(active(dev(0), "ResultsPanel"));
  EXPECT_EQ(text(dev(0), "ResultsText"), "Your Score Is \n2");
  EXPECT_TRUE(active(dev(0), "YoulosePanel")) << "under 5 points";
  EXPECT_FALSE(active(dev(0), "YouWinPanel"));
  EXPECT_TRUE(banner(0));
  EXPECT_EQ(sound_count(0, "gameover"), 1);
  EXPECT_EQ(ball_count(0), 0);
  const size_t objects_at_first_results = dev(0).scene()->object_count();

  // A new match at once, won from 5 points up.
  ASSERT_TRUE(click(dev(0), "ReplayButton"));
  EXPECT_FALSE(active(dev(0), "ResultsPanel"));
  EXPECT_FALSE(active(dev(0), "YoulosePanel"));
  EXPECT_EQ(text(dev(0), "Player_1_TimeText"), "0");
  EXPECT_EQ(text(dev(0), "GameTime"), "30");
  // Three clean baskets at 2 points make 6, past the 5 needed; two would stop at 4 and lose.
  for (int i = 0; i < 3; ++i) clean_basket(0);
  EXPECT_EQ(game(0).Player_1_Score, 6);
  ASSERT_TRUE(h.run_until([&] { return results_shown(0); }, 31.0));
  EXPECT_EQ(text(dev(0), "ResultsText"), "Your Score Is \n6");
  EXPECT_TRUE(active(dev(0), "YouWinPanel"));
  EXPECT_FALSE(active(dev(0), "YoulosePanel"));
  EXPECT_EQ(dev(0).scene()->object_count(), objects_at_first_results) << "nothing of either match is left";
}

TEST_F(Matches, GameOverRemovesTheBallInFlightAndNoShotFollowsUntilTheNextStart) {
  single_player({3.5f, 1.8f});
  ASSERT_TRUE(h.run_until([&] { return text(dev(0), "GameTime") == "1"; }, 30.0));
  // The display shows 1 at 29 s, so 0.7 s later about 0.3 s of the match is left. The next ball
  // comes 0.5 s after a shot, which puts it beyond the end.
  h.run_for(0.7);
  // Fire clears the shooter's Ball, so the reference is copied before the shot; it turns false
  // once the object is destroyed.
  platform::Ref<platform::GameObject> in_flight = shooter(0).Ball;
  shoot(0, 90);  // the next ball is due after the results
  ASSERT_TRUE(h.run_until([&] { return results_shown(0); }, 1.0));
  EXPECT_FALSE(in_flight) << "gone before the results are drawn";
  EXPECT_EQ(ball_count(0), 0);
  h.run_for(1.0);
  EXPECT_EQ(ball_count(0), 0) << "the pending ball is not spawned";
  press(0, {0.0f, -4.8f});
  h.step();
  move(0, {0.0f, -2.0f});
  h.step();
  EXPECT_EQ(sound_count(0, "flap"), 1);

  ASSERT_TRUE(click(dev(0), "ReplayButton"));
  EXPECT_EQ(ball_count(0), 1) << "a new start spawns one first ball";
}

TEST_F(Matches, SinglePlayerMenuButtonsReloadTheScene) {
  for (const char* button : {"MatchMenuButton", "LeaveButton"}) {
    SCOPED_TRACE(button);
    single_player();
    if (std::string(button) == "LeaveButton") {
      ASSERT_TRUE(h.run_until([&] { return results_shown(0); }, 31.0));
    }
    ASSERT_TRUE(click(dev(0), button));
    h.step();
    EXPECT_EQ(dev(0).active_scene_index(), kBuildIndex);
    EXPECT_TRUE(active(dev(0), "main_menu_screen"));
    // Menu is the value a new ScoreitGameManager starts with, and none of its methods sets it, so
    // finding it here shows the old object was replaced.
    EXPECT_EQ(game(0).State, GameState::Menu);
    h.step();
  }
}

// --- online ------------------------------------------------------------------------------------------

TEST_F(Matches, OnlineCountdownThenThirtySecondsOnBothDevicesWithEveryTickAndGameOverTwice) {
  online_match();
  for (int i : {0, 1}) {
    EXPECT_TRUE(game(i).IsMP);
    EXPECT_FALSE(active(dev(i), "CountDownpanel")) << "the party countdown is over";
    EXPECT_TRUE(active(dev(i), "Player_2NameOBJ"));
    EXPECT_EQ(text(dev(i), "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(dev(i), "Player_2_NameText"), "Bob");
    EXPECT_EQ(text(dev(i), "Player_1_TimeText"), "0");
    EXPECT_EQ(text(dev(i), "Player_2_TimeText"), "0");
    EXPECT_TRUE(active(dev(i), "CountDownTimerObject"));
    EXPECT_NE(waiting(i), nullptr) << "shooting is open during the countdown";
  }
  EXPECT_EQ(watch(1, "CountDownText", 5.2), count_down(4, 0));
  EXPECT_FALSE(active(dev(1), "CountDownTimerObject"));
  std::vector<std::string> clock{"30"};  // the full clock stays up through the countdown
  for (const std::string& t : count_down(29, 0)) clock.push_back(t);
  // The first tick is due 6 s after the start, so the watch, opening at about 5.2 s, still sees
  // 30; it ends at 35.2 s, just past the last tick at 35 s. Both devices send each tick to
  // everyone, and the repeats fold into one entry as long as the two clocks stay in step.
  EXPECT_EQ(watch(1, "GameTime", 30.0), clock);
  for (int i : {0, 1}) {
    EXPECT_EQ(game(i).State, GameState::Finish);
    EXPECT_TRUE(active(dev(i), "DrawPanel")) << "0 : 0";
    EXPECT_TRUE(banner(i));
    EXPECT_EQ(sound_count(i, "gameover"), 1) << "the second clock's GameOver is ignored: one result per match";
  }
}

TEST_F(Matches, OnlineEachBasketCountsForItsShooterOnBothDevices) {
  online_match();
  hold_basket(0, {1.0f, 1.8f});  // the master's ball comes down on its rim
  hold_basket(1, {0.0f, 1.8f});  // the friend's drops clean
  ASSERT_TRUE(active(dev(0), "CountDownTimerObject")) << "shots go through the countdown's dimming";
  shoot(0, 90);
  shoot(1, 90);
  // Both balls fly at once, so a fixed wait stands in for clean_basket, which would also move the
  // basket off its set place. The 2.5 s end inside the 5-second countdown.
  h.run_for(2.5);
  for (int i : {0, 1}) {
    EXPECT_EQ(game(i).Player_1_Score, 1);
    EXPECT_EQ(game(i).Player_2_Score, 2);
    EXPECT_EQ(text(dev(i), "Player_1_TimeText"), "1");
    EXPECT_EQ(text(dev(i), "Player_2_TimeText"), "2");
  }
  // The ring goes with the clean drop on device 1, not with the rim hit on device 0.
  EXPECT_EQ(sound_count(1, "ring"), 1);
  EXPECT_EQ(sound_count(0, "ring"), 0) << "each device plays only its own ball's sounds";
}

TEST_F(Matches, OnlineResultsFromBothPointsOfViewAndReplay) {
  // The points are the same on both devices, but the panel depends on whose device it is: 8 to 6
  // is a win on device 0 and a loss on device 1.
  const struct {
    int master, joiner;
    const char* master_sees;
    const char* joiner_sees;
  } cases[] = {{7, 7, "DrawPanel", "DrawPanel"}, {8, 6, "YouWinPanel", "YoulosePanel"}, {5, 9, "YoulosePanel", "YouWinPanel"}};
  online_match();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.master) + ":" + std::to_string(c.joiner));
    // online_match has already started the match for the first case; each later one needs a
    // replay, which also sets both totals back to 0, so the points added below are the final
    // score.
    if (&c != &cases[0]) replay();
    // Each device's own ball reports its points (a basket on each side).
    game(0).AddScoreMP(1, c.master);
    game(1).AddScoreMP(2, c.joiner);
    // Countdown and clock take 5 + 30 = 35 s, leaving 5 s to spare.
    ASSERT_TRUE(h.run_until([&] { return results_shown(0) && results_shown(1); }, 40.0));
    h.run_for(0.1);
    const char* seen[] = {c.master_sees, c.joiner_sees};
    for (int i : {0, 1}) {
      for (const char* panel : {"YouWinPanel", "YoulosePanel", "DrawPanel"}) {
        EXPECT_EQ(active(dev(i), panel), std::string(panel) == seen[i]) << panel << " on device " << i;
      }
      EXPECT_TRUE(active(dev(i), "ResultsPanel"));
      EXPECT_EQ(ball_count(i), 0) << "the balls go with the results on device " << i;
      EXPECT_EQ(text(dev(i), "ResultsText"),
                "Ann  " + std::to_string(c.master) + "\nBob  " + std::to_string(c.joiner));
    }
  }
  // After the last replay both start from zero with no result panel left over.
  replay();
  for (int i : {0, 1}) {
    EXPECT_EQ(text(dev(i), "Player_1_TimeText"), "0");
    EXPECT_FALSE(active(dev(i), "YouWinPanel"));
    EXPECT_FALSE(active(dev(i), "DrawPanel"));
    EXPECT_FALSE(active(dev(i), "WaotingForReplayResponse"));
  }
}

TEST_F(Matches, OnlineScoresForUnknownPlayersChangeNothingAndLatePointsStillCount) {
  online_match();
  // score_of knows only players 1 and 2 and returns null for 3 and 0, which leaves no total to add
  // to.
  game(1).AddScoreMP(3, 5);
  game(0).AddScoreMP(0, 5);
  h.run_for(0.2);
  for (int i : {0, 1}) {
    EXPECT_EQ(game(i).Player_1_Score, 0);
    EXPECT_EQ(game(i).Player_2_Score, 0);
    EXPECT_EQ(text(dev(i), "Player_2_TimeText"), "0");
  }
  ASSERT_TRUE(h.run_until([&] { return results_shown(0) && results_shown(1); }, 40.0));
  h.run_for(0.1);
  // A point that arrives after the game over changes the totals, not the results shown.
  game(1).AddScoreMP(2, 1);
  h.run_for(0.2);
  for (int i : {0, 1}) {
    // The totals stay open until the next StartGame, while the panel was chosen at 0 : 0 and is
    // not chosen again.
    EXPECT_EQ(game(i).Player_2_Score, 1);
    EXPECT_EQ(text(dev(i), "Player_2_TimeText"), "1");
    EXPECT_TRUE(active(dev(i), "DrawPanel"));
  }
}

// The creator leaves mid-match: the stayer becomes the master client, but it is still player 2 of
// this match, and its baskets count for player 2.
TEST_F(Matches, AfterTheCreatorLeavesTheStayersBasketsStillCountForItsOwnNumber) {
  online_match();
  ASSERT_TRUE(click(dev(0), "MatchMenuButton"));
  ASSERT_TRUE(h.run_until([&] { return dev(1).subsystem<platform::NetworkService>()->is_master_client(); }, 5.0));
  ASSERT_EQ(game(1).State, GameState::Playing) << "the stayer plays on";
  clean_basket(1);
  // Device 1 is now the master client, so a player number taken from that role would put these 2
  // points on player 1.
  EXPECT_EQ(game(1).Player_1_Score, 0);
  EXPECT_EQ(game(1).Player_2_Score, 2);
  EXPECT_EQ(text(dev(1), "Player_2_TimeText"), "2");
  EXPECT_EQ(text(dev(1), "Player_1_TimeText"), "0");
}

TEST_F(Matches, RejectedReplayDisconnectsTheRequesterAndSendsTheOtherToTheHub) {
  online_match();
  ASSERT_TRUE(h.run_until([&] { return results_shown(0) && results_shown(1); }, 40.0));
  h.run_for(0.1);
  ASSERT_TRUE(click(dev(0), "ReplayButton"));
  EXPECT_TRUE(active(dev(0), "WaotingForReplayResponse"));
  EXPECT_FALSE(active(dev(0), "ResultsPanel"));
  EXPECT_FALSE(active(dev(0), "Game_play_screen"));
  h.run_for(0.2);
  ASSERT_TRUE(active(dev(1), "ReplayRequestRecieved"));
  EXPECT_FALSE(active(dev(1), "ResultsPanel"));
  ASSERT_TRUE(click(dev(1), "RejectButton"));
  h.run_for(0.3);
  EXPECT_FALSE(dev(0).subsystem<platform::NetworkService>()->is_connected()) << "the requester disconnects at once";
  EXPECT_EQ(dev(0).active_scene_index(), kBuildIndex);
  EXPECT_TRUE(active(dev(0), "main_menu_screen")) << "and its scene reloads";
  EXPECT_TRUE(active(dev(1), "ReplayRequestRecieved")) << "shown for 1.5 s more";
  // Together with the 0.3 s above this makes 1.6 s, just past the 1.5 s the request panel stays
  // up.
  h.run_for(1.3);
  EXPECT_EQ(dev(1).active_scene_index(), 0);
}

TEST_F(Matches, OnlineMenuButtonDisconnectsAndReloads) {
  online_match();
  // Here the joiner leaves, so device 0 remains the master and its match goes on.
  ASSERT_TRUE(click(dev(1), "MatchMenuButton"));
  h.run_for(0.2);
  EXPECT_FALSE(dev(1).subsystem<platform::NetworkService>()->is_connected());
  EXPECT_TRUE(active(dev(1), "main_menu_screen"));
  EXPECT_EQ(game(1).State, GameState::Menu);
  EXPECT_EQ(game(0).State, GameState::Playing) << "the master plays on alone";
}

}  // namespace
}  // namespace qb::games::score_it
