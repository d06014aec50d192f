// Stop at 9 played through its scene: single player on one device, online on two.
#include "games/stop_at_9/StopAt9GameScript.h"

#include <gtest/gtest.h>

#include "games/stop_at_9/NetworkManager_StopAt9.h"
#include "games/stop_at_9/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::stop_at_9 {
namespace {

using testing::active;
using testing::click;
using testing::text;

// Opens the game on the harness devices and gives the tests direct access to each device's game
// script. Device 0 is the master, player 1 and "Ann"; device 1 is the friend, player 2 and "Bob".
struct StopAt9 : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene, 1.0f / 60.0f)};
  StopAt9() {
    testing::open_game(h, kBuildIndex);
  }
  // The lookup is dereferenced unchecked, so call this only while the device has the game's scene
  // open, not after it has gone to the hub.
  StopAt9GameScript& game(int i) { return *h.device(i).scene()->find_component<StopAt9GameScript>(); }
  // Stops the stopwatch of device i at exactly `seconds`.
  void stop_at(int i, float seconds) {
    // StartTimer must already be running, because it sets the time to 0 when it begins. Once
    // Stoped is set its loop adds no more frame time, so the value reaches the results unchanged.
    game(i).StopAt9Timer = seconds;
    game(i).StopTimer();
  }
  // StartTimer begins only after "GO" has gone, so this is false during the countdown.
  bool running(int i) { return game(i).is_routine_running("StartTimer"); }
  // Both devices in a party, the 20-second party countdown run, the match counting down.
  void online_match() {
    // A failed ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_FALSE(testing::make_party(h).empty());
    // The 20 s party countdown and the 3.5 s match countdown make 23.5 s, so a limit of 30 s
    // leaves some room.
    ASSERT_TRUE(h.run_until([&] { return running(0) && running(1); }, 30.0));
  }
};

TEST_F(StopAt9, CountdownShowsThreeTwoOneThenGoForHalfASecond) {
  auto& d = h.master();
  ASSERT_TRUE(click(d, "PlayButton"));
  EXPECT_EQ(d.settings().get_string("GameMode"), "SP");
  EXPECT_TRUE(active(d, "CountDownTimerObject"));
  EXPECT_EQ(text(d, "CountDownText"), "3");
  h.run_for(1.0);
  EXPECT_EQ(text(d, "CountDownText"), "2");
  h.run_for(1.0);
  EXPECT_EQ(text(d, "CountDownText"), "1");
  h.run_for(1.0);
  EXPECT_EQ(text(d, "CountDownText"), "GO");
  EXPECT_FALSE(running(0));
  h.run_for(0.5);
  EXPECT_FALSE(active(d, "CountDownTimerObject"));
  EXPECT_TRUE(running(0));
  // The first pass of the loop has already replaced the initial "0.000" with the number text of
  // zero.
  EXPECT_EQ(text(d, "StopAt9TimerText"), "0");
}

TEST_F(StopAt9, TheDisplayHidesTheTimeAfterFourSecondsAndRevealsItAtTheStop) {
  auto& d = h.master();
  click(d, "PlayButton");
  // The stopwatch starts at 3.5 s, so 3.6 s is just past it.
  h.run_for(3.6);
  ASSERT_TRUE(running(0));
  // The next frame shows 4 and then adds its own time, which takes the value over the limit for
  // the frame after.
  game(0).StopAt9Timer = 4.0f;
  h.step();
  EXPECT_EQ(text(d, "StopAt9TimerText"), "4") << "4.0 exactly is still shown";
  h.step();
  EXPECT_EQ(text(d, "StopAt9TimerText"), "--:-----");
  stop_at(0, 7.25f);
  h.step();
  EXPECT_EQ(text(d, "StopAt9TimerText"), "7.25");
}

TEST_F(StopAt9, SinglePlayerWinsWithinHalfASecondOfNine) {
  // Covers both edges of the half-second margin, the goal itself and a miss on either side.
  const struct {
    float time;
    bool wins;
  } cases[] = {{8.5f, true}, {9.5f, true}, {9.0f, true}, {8.4f, false}, {9.6f, false}};
  auto& d = h.master();
  click(d, "PlayButton");
  // The replay click that ends one round starts the countdown the next round waits for, so all the
  // cases share one scene.
  for (const auto& c : cases) {
    ASSERT_TRUE(h.run_until([&] { return running(0); }));
    stop_at(0, c.time);
    // The results appear 1 s after the stop; the extra 0.1 s covers the frame in which the
    // stopwatch ends.
    h.run_for(1.1);
    EXPECT_EQ(active(d, "YouWinPanel"), c.wins) << c.time;
    EXPECT_EQ(active(d, "YoulosePanel"), !c.wins) << c.time;
    EXPECT_TRUE(active(d, "ResultsPanel"));
    EXPECT_EQ(text(d, "ResultsText"), "Your Time Is \n " + platform::to_text(c.time));
    ASSERT_TRUE(click(d, "ReplayButton")) << "a single-player replay starts the next match at once";
    EXPECT_FALSE(active(d, "ResultsPanel"));
  }
}

TEST_F(StopAt9, AStopDuringTheCountdownStopsAtZeroAndAStopBeforeTheMatchIsCleared) {
  auto& d = h.master();
  game(0).StopTimer();  // before the match: cleared by the countdown's first step
  click(d, "PlayButton");
  h.run_for(1.0);
  game(0).StopTimer();  // during the countdown: counts
  // With the 1.0 s above this makes 3.6 s, just past the countdown: StartTimer has found Stoped
  // set and reported 0. The next 1.1 s cover the wait for the results, where 0 is 9 s off and
  // loses.
  h.run_for(2.6);
  h.run_for(1.1);
  EXPECT_FLOAT_EQ(game(0).Player_1_Time, 0.0f);
  EXPECT_TRUE(active(d, "YoulosePanel"));
  game(0).StopTimer();  // after the stop: changes nothing
  h.run_for(1.0);
  EXPECT_TRUE(active(d, "YoulosePanel"));
  EXPECT_FALSE(active(d, "YouWinPanel"));
}

TEST_F(StopAt9, OnlineTheCloserTimeWinsFromBothPointsOfViewInEitherOrder) {
  // The order of the rounds matters: the first forms the party, and the second is reached through
  // the replay handshake from the first one's results.
  for (bool master_first : {true, false}) {
    SCOPED_TRACE(master_first ? "master stops first" : "friend stops first");
    if (!master_first) {
      ASSERT_TRUE(click(h.master(), "ReplayButton"));
      h.step();
      ASSERT_TRUE(click(h.friend_device(), "AcceptButton"));
      ASSERT_TRUE(h.run_until([&] { return running(0) && running(1); }));
    } else {
      online_match();
    }
    // 8.8 is 0.2 off and 9.3 is 0.3 off, so the master wins both rounds and only the order of the
    // stops changes.
    stop_at(master_first ? 0 : 1, master_first ? 8.8f : 9.3f);
    h.run_for(0.3);
    EXPECT_FALSE(active(h.master(), "ResultsPanel")) << "results wait for the second time";
    stop_at(master_first ? 1 : 0, master_first ? 9.3f : 8.8f);
    h.run_for(1.2);
    EXPECT_TRUE(active(h.master(), "YouWinPanel"));
    EXPECT_TRUE(active(h.friend_device(), "YoulosePanel"));
    EXPECT_FALSE(active(h.master(), "DrawPanel"));
    for (int i : {0, 1}) {
      EXPECT_EQ(text(h.device(i), "ResultsText"), "Ann Time Is : 8.8\nBob Time Is : 9.3");
      EXPECT_EQ(game(i).playerDone, 2);
    }
  }
}

// 8.5, 9.5 and 9 are exact as floats, so both distances are exactly 0.5 and the equality test for
// a draw holds.
TEST_F(StopAt9, OnlineEqualDistancesShowWinAndDrawOnBoth) {
  online_match();
  stop_at(0, 8.5f);
  stop_at(1, 9.5f);
  h.run_for(1.3);
  for (int i : {0, 1}) {
    EXPECT_TRUE(active(h.device(i), "YouWinPanel"));
    EXPECT_TRUE(active(h.device(i), "DrawPanel"));
  }
}

TEST_F(StopAt9, AcceptedReplayRestartsExactlyOneMatchOnEachDevice) {
  online_match();
  stop_at(0, 9.0f);
  stop_at(1, 9.1f);
  h.run_for(1.3);
  ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
  EXPECT_TRUE(active(h.friend_device(), "WaotingForReplayResponse"));
  // The asking device shows its waiting panel at once; the request needs a moment to reach the
  // other one.
  h.run_for(0.2);
  ASSERT_TRUE(active(h.master(), "ReplayRequestRecieved"));
  ASSERT_TRUE(click(h.master(), "AcceptButton"));
  ASSERT_TRUE(h.run_until([&] { return running(0) && running(1); }));
  // Two seconds into the new match with no stop made, a result or count carried over from the
  // first match would show.
  h.run_for(2.0);
  for (int i : {0, 1}) {
    EXPECT_EQ(h.device(i).log().count("Starting MP Game"), 0) << "debug lines are filtered";
    EXPECT_FALSE(active(h.device(i), "WaotingForReplayResponse"));
    EXPECT_FALSE(active(h.device(i), "YouWinPanel"));
    EXPECT_EQ(game(i).playerDone, 0);
  }
  // Exactly one match per device: one countdown each since the restart, one stopwatch each.
  stop_at(0, 8.0f);
  stop_at(1, 8.0f);
  h.run_for(1.3);
  // A second stopwatch on either device would send a time of its own and take the count past 2.
  EXPECT_EQ(game(0).playerDone, 2);
  EXPECT_EQ(game(1).playerDone, 2);
}

TEST_F(StopAt9, RejectedReplayShowsTheRejectionAfterTheOtherLeaves) {
  online_match();
  stop_at(0, 9.0f);
  stop_at(1, 9.1f);
  h.run_for(1.3);
  ASSERT_TRUE(click(h.master(), "ReplayButton"));
  h.run_for(0.2);
  ASSERT_TRUE(click(h.friend_device(), "RejectButton"));
  h.run_for(0.2);
  EXPECT_TRUE(active(h.master(), "ReplayRequestRejected"));
  EXPECT_FALSE(active(h.master(), "WaotingForReplayResponse"));
  EXPECT_TRUE(active(h.friend_device(), "ReplayRequestRecieved")) << "still shown for 1.5 s";
  // Together with the 0.2 s above, this passes the 1.5 s for which the rejecting device still
  // shows the request.
  h.run_for(1.5);
  EXPECT_EQ(h.friend_device().active_scene_index(), 0) << "the rejecting device leaves to the hub";
  EXPECT_TRUE(active(h.master(), "ReplayRequestRejected"));
}

TEST_F(StopAt9, AnUnansweredTimeLeavesTheMenuAsTheWayOut) {
  online_match();
  stop_at(0, 9.0f);
  // Twice the usual wait for results: with both players still in the room, one time alone must not
  // bring them up.
  h.run_for(2.0);
  EXPECT_FALSE(active(h.master(), "ResultsPanel"));
  ASSERT_TRUE(click(h.master(), "MatchMenuButton"));
  h.step();
  EXPECT_TRUE(active(h.master(), "MultiplayerManiMenu"));
}

TEST_F(StopAt9, MenuMidMatchThenANewMatchRunsOneStopwatch) {
  online_match();
  // Lets the stopwatch run for a second, so the menu click interrupts StartTimer and not the
  // countdown.
  h.run_for(1.0);
  ASSERT_TRUE(click(h.master(), "MatchMenuButton"));
  h.run_for(0.5);
  EXPECT_FALSE(running(0)) << "the old stopwatch ends with the match";
  EXPECT_FALSE(active(h.master(), "CountDownTimerObject"));
  // The friend leaves the same way; a new party from the online menu.
  ASSERT_TRUE(click(h.friend_device(), "MatchMenuButton"));
  h.run_for(0.5);
  auto& m = h.master();
  auto& f = h.friend_device();
  ASSERT_TRUE(click(m, "CreatePartyButton"));
  // The code can be read only once the master's panel is up, and the friend must be back in the
  // online menu before it can join.
  ASSERT_TRUE(h.run_until([&] { return active(m, "GenerateCodePanel") && active(f, "MultiplayerManiMenu"); }));
  ASSERT_TRUE(click(f, "JoinPartyButton"));
  h.step();
  ASSERT_TRUE(testing::type(f, "JoiPartcCodeField", text(m, "PartyNametext")));
  ASSERT_TRUE(click(f, "JoinButton"));
  ASSERT_TRUE(h.run_until([&] { return running(0) && running(1); }, 30.0));
  // The stopwatch may already have run for some frames, so the test measures a difference. Two
  // routines adding to the same field would give about 2.0 after one second; the tolerance of 0.05
  // is three frames of 1/60 s.
  const float start = game(0).StopAt9Timer;
  h.run_for(1.0);
  EXPECT_NEAR(game(0).StopAt9Timer - start, 1.0f, 0.05f) << "one clock, not two";
  stop_at(0, 8.8f);
  // Longer than the 1 s wait for results, so a result started by the master's stop alone would be
  // visible by now.
  h.run_for(1.5);
  EXPECT_FALSE(active(h.master(), "ResultsPanel")) << "no result for a player who never pressed Stop";
  stop_at(1, 9.3f);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel"); }, 3.0));
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_TRUE(active(h.friend_device(), "YoulosePanel"));
}

// The two orders take different paths: after an earlier stop on_other_left starts the results,
// after a later one PlayersTimes_MP does.
struct StayerCase {
  const char* name;
  bool stopped_before_the_leave;
};

class StopAt9Stayer : public StopAt9, public ::testing::WithParamInterface<StayerCase> {};

TEST_P(StopAt9Stayer, TheStayersStopShowsAResultWithoutTheOtherTime) {
  online_match();
  if (GetParam().stopped_before_the_leave) stop_at(0, 8.9f);
  h.run_for(0.5);
  // Leaves through the network service directly, without the friend's menu; the half second after
  // it lets the leave reach the master.
  h.friend_device().subsystem<platform::NetworkService>()->leave_room(true);
  h.run_for(0.5);
  // The leave does not end the stayer's match, so its stopwatch is still running and can be
  // stopped as usual.
  if (!GetParam().stopped_before_the_leave) stop_at(0, 8.9f);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel"); }, 3.0));
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_NE(text(h.master(), "ResultsText").find("left"), std::string::npos);
  EXPECT_TRUE(click(h.master(), "LeaveButton")) << "a way back";
}

// The lambda names each case in the test output; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, StopAt9Stayer,
                         ::testing::Values(StayerCase{"StoppedBeforeTheLeave", true},
                                           StayerCase{"StopsAfterTheLeave", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StopAt9, TimesForOtherPlayerNumbersAreIgnored) {
  online_match();
  // Calls the receiver directly with the numbers just outside 1 and 2. The time text must keep the
  // "0" set at the start of the match.
  game(1).PlayersTimes_MP(3, 9.0f);
  game(1).PlayersTimes_MP(0, 9.0f);
  EXPECT_EQ(game(1).playerDone, 0);
  EXPECT_EQ(text(h.friend_device(), "Player_2_TimeText"), "0");
}

}  // namespace
}  // namespace qb::games::stop_at_9
