// The shared match flow on two devices through the test game: players by position, the second
// family's settled outcome, one result per match, the stayer's win and messages that are not to be
// trusted.
#include <gtest/gtest.h>

#include "party/MenuController.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "testing/Harness.h"
#include "testing/TestGame.h"
#include "testing/UiDriver.h"

namespace qb::party {
namespace {

using testing::active;
using testing::click;
using testing::FirstFamilyManager;
using testing::SecondFamilyManager;
using testing::TestParty;
using testing::text;

// Drives two simulated devices through making a party and into a match, then checks which panel,
// scores and state each of them ends with. Players act through button clicks or direct calls on
// the game manager, and `deliver` runs a single RPC with a chosen sender. One device sees what the
// other sent after `h` has advanced time, so a test runs a short while between an action and its
// checks. The usual order is `open` or `match_on`, then `score`, then a finish or a leave, then
// `outcome`.
struct Flow : ::testing::Test {
  testing::Harness h{options()};
  // Static because the initializer of `h` calls it while the fixture is still being built. Scene 0
  // is an empty "hub", which is where a player who leaves the game is expected to land.
  static testing::HarnessOptions options() {
    testing::HarnessOptions o;
    o.setup = [](platform::Device& d) {
      d.scenes().add(0, "hub", [](platform::Scene&) {});
      testing::register_test_game(d.scenes());
    };
    return o;
  }
  platform::Device& m() { return h.master(); }
  platform::Device& f() { return h.friend_device(); }
  platform::Device& dev(int i) { return h.device(i); }
  platform::NetworkService& net(platform::Device& d) { return *d.subsystem<platform::NetworkService>(); }
  TestParty& party(platform::Device& d) { return *d.scene()->find_component<TestParty>(); }
  // Looked up again on each call, so the result follows the device's current scene. The pointer is
  // dereferenced unchecked: call it while a scene with such a component is loaded.
  MatchFlow& flow(platform::Device& d) { return *d.scene()->find_component<MatchFlow>(); }
  SecondFamilyManager& second(platform::Device& d) {
    return *d.scene()->find_component<SecondFamilyManager>();
  }
  FirstFamilyManager& first(platform::Device& d) { return *d.scene()->find_component<FirstFamilyManager>(); }

  // The nicknames are stored before the scene loads, so its components can find them as they
  // start. The wait is shortened after the load, because the `TestParty` it belongs to is found in
  // the loaded scene.
  void open(int scene) {
    m().settings().set_string("PlayerName", "Ann");
    f().settings().set_string("PlayerName", "Bob");
    h.load_scene(scene);
    h.step();
    for (auto* d : {&m(), &f()}) party(*d).WaitTimeForPartyMode = 2;
  }
  // Party made, countdown run, both devices in a match.
  void match_on(int scene) {
    open(scene);
    ASSERT_FALSE(testing::make_party(h).empty());
    // Both counts have to reach 1, because each device opens its match when the start RPC reaches
    // it. The wait of 2 set in `open` fits inside the 5-second limit.
    ASSERT_TRUE(
        h.run_until([&] { return flow(m()).matches_begun() == 1 && flow(f()).matches_begun() == 1; }, 5));
  }
  // One click is one point, and 0 points clicks nothing. ASSERT macros return from the function
  // they stand in and need it to return void, so a failed click ends this helper, not the calling
  // test.
  void score(platform::Device& d, int points) {
    for (int i = 0; i < points; ++i) ASSERT_TRUE(click(d, "ScoreButton"));
  }
  // The one result panel shown, or "" / "several".
  std::string outcome(platform::Device& d) {
    std::string shown;
    for (const char* p : {"YouWinPanel", "YoulosePanel", "DrawPanel"}) {
      if (!active(d, p)) continue;
      // A panel left over beneath the new one gives "several", which equals no expected name. A
      // test that compares the outcome therefore also proves that the earlier panel was hidden.
      if (!shown.empty()) return "several";
      shown = p;
    }
    return shown;
  }
  int actor_of(platform::Device& d) { return net(d).local_actor(); }
  // Runs an RPC on `d`'s game manager as if `sender` had sent it.
  void deliver(platform::Device& d, int sender, const std::string& method, platform::RpcArgs args) {
    // Enters the receiver on `d` alone, so the other device learns nothing of the call. The
    // arguments go in as given, which lets a test pass a wrong type or count.
    flow(d).game_object().get_component<platform::NetworkView>()->dispatch(sender, method, args);
  }
};

// --- players by position ----------------------------------------------------------------------------

struct Rejoin {
  const char* name;
  int leaver;            // device index that leaves the lobby and comes back with the code
  const char* player_1;  // expected names afterwards, on both devices
  const char* player_2;
};

class Positions : public Flow, public ::testing::WithParamInterface<Rejoin> {};

TEST_P(Positions, NamesAndResultsFollowTheMasterAfterALeaveAndRejoin) {
  const Rejoin c = GetParam();
  open(testing::kSecondFamilyScene);
  // A wait of 20 leaves room for the leave a second later and for the rejoin, before any match
  // could start.
  for (auto* d : {&m(), &f()}) party(*d).WaitTimeForPartyMode = 20;
  const std::string code = testing::make_party(h);
  ASSERT_FALSE(code.empty());
  h.run_for(1.0);
  platform::Device& leaver = dev(c.leaver);
  ASSERT_TRUE(click(leaver, "LeavePartyButton"));
  h.run_for(1.5);
  ASSERT_TRUE(click(leaver, "OnlineButton"));
  h.step();
  ASSERT_TRUE(click(leaver, "JoinPartyButton"));
  h.step();
  testing::type(leaver, "JoiPartcCodeField", code);
  ASSERT_TRUE(click(leaver, "JoinButton"));
  // Shortened again before time runs on, so the match follows soon after the rejoin.
  for (auto* d : {&m(), &f()}) party(*d).WaitTimeForPartyMode = 2;
  ASSERT_TRUE(h.run_until([&] { return second(m()).starts == 1 && second(f()).starts == 1; }, 30));
  // The roles are read after the rejoin because they may have changed: when device 0 leaves,
  // device 1 becomes master and so player 1, and "Bob" moves to the first name card.
  platform::Device& one = net(m()).is_master_client() ? m() : f();
  platform::Device& two = &one == &m() ? f() : m();
  for (auto* d : {&m(), &f()}) {
    EXPECT_EQ(text(*d, "Player_1_NameText"), c.player_1) << d->name();
    EXPECT_EQ(text(*d, "Player_2_NameText"), c.player_2) << d->name();
  }
  // Player 2 scores twice and wins on both screens.
  score(two, 2);
  // The two points must reach the master before it ends the match, since its own copy decides.
  // Called too early, `GameEnded` could settle 0 to 0 instead of 0 to 2.
  h.run_for(0.2);
  second(one).GameEnded();
  h.run_for(0.3);
  EXPECT_EQ(text(one, "Player_2_TimeText"), "2");
  EXPECT_EQ(text(two, "Player_2_TimeText"), "2");
  EXPECT_EQ(outcome(two), "YouWinPanel");
  EXPECT_EQ(outcome(one), "YoulosePanel");
  // The result line puts two spaces between name and points: "Bob  2" when the friend rejoined,
  // "Ann  2" when the creator did.
  EXPECT_NE(text(one, "ResultsText").find(std::string(c.player_2) + "  2"), std::string::npos)
      << text(one, "ResultsText");
}

// The last argument turns `name` into the test's suffix, so names must be unique and made of
// letters, digits or underscores. The same holds for the other suites with a `name` field.
INSTANTIATE_TEST_SUITE_P(Rejoins, Positions,
                         ::testing::Values(Rejoin{"FriendRejoins", 1, "Ann", "Bob"},
                                           Rejoin{"CreatorRejoins", 0, "Bob", "Ann"}),
                         [](const auto& i) { return std::string(i.param.name); });

// --- the second family: the master settles ----------------------------------------------------------

struct Settle {
  const char* name;
  int finisher;  // device whose finish ends the match
  int master_points;
  int friend_points;
  int friend_skew;  // points only the friend's copy of player 2's score has (a lost message)
  // The value `outcome` should return on each device. A win on one side is a loss on the other,
  // while a draw is the same on both.
  const char* master_sees;
  const char* friend_sees;
};

class SettleByScores : public Flow, public ::testing::WithParamInterface<Settle> {};

TEST_P(SettleByScores, BothDevicesShowTheMastersOutcome) {
  const Settle c = GetParam();
  match_on(testing::kSecondFamilyScene);
  score(m(), c.master_points);
  score(f(), c.friend_points);
  h.run_for(0.2);
  // Changed directly after the real points have arrived, so no message tells the master. In
  // "FriendFinishesWithALostPoint" the friend then holds 2 to 6 and would see itself win, while
  // the master holds 2 to 1. The announcement must bring the friend's copy back to 1.
  second(f()).Player_2Score += c.friend_skew;
  ASSERT_TRUE(click(dev(c.finisher), "FinishButton"));
  // Long enough for the friend's finish to travel to the master and for the announcement to come
  // back.
  h.run_for(0.3);
  EXPECT_EQ(outcome(m()), c.master_sees);
  EXPECT_EQ(outcome(f()), c.friend_sees);
  for (int i : {0, 1}) {
    EXPECT_EQ(second(dev(i)).results, 1);
    EXPECT_EQ(second(dev(i)).Player_2Score, c.friend_points) << "the master's copy is the final score";
    EXPECT_TRUE(active(dev(i), "ResultsPanel"));
    EXPECT_TRUE(active(dev(i), "ReplayButton"));
    // `Over` and not `Ended`: the replay handshake may still run from here.
    EXPECT_EQ(flow(dev(i)).match_state(), MatchFlow::MatchState::Over);
  }
}

// The skew is used where the friend finishes, since its report is the way its own scores could
// reach the master. In "DrawWithALostPoint" the friend holds 0 to 2 but the master 0 to 0, so both
// must show a draw.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettleByScores,
    ::testing::Values(Settle{"MasterFinishes", 0, 2, 1, 0, "YouWinPanel", "YoulosePanel"},
                      Settle{"FriendFinishes", 1, 2, 1, 0, "YouWinPanel", "YoulosePanel"},
                      Settle{"FriendFinishesWithALostPoint", 1, 2, 1, 5, "YouWinPanel", "YoulosePanel"},
                      Settle{"FriendWins", 1, 0, 3, 0, "YoulosePanel", "YouWinPanel"},
                      Settle{"Draw", 0, 1, 1, 0, "DrawPanel", "DrawPanel"},
                      Settle{"DrawWithALostPoint", 1, 0, 0, 2, "DrawPanel", "DrawPanel"}),
    [](const auto& i) { return std::string(i.param.name); });

struct Finish {
  const char* name;
  std::vector<int> finishers;  // devices that finish, in this order, in the same frame
  const char* master_sees;
  const char* friend_sees;
};

class SettleByWinner : public Flow, public ::testing::WithParamInterface<Finish> {};

TEST_P(SettleByWinner, TheFirstFinishTheMasterLearnsOfWins) {
  const Finish c = GetParam();
  match_on(testing::kSecondFamilyByWinnerScene);
  // No time passes between the clicks. With {1, 0} the friend's report is still under way when the
  // master finishes, so the master settles on player 1 and the report arrives too late to count.
  for (int d : c.finishers) ASSERT_TRUE(click(dev(d), "FinishButton"));
  h.run_for(0.3);
  EXPECT_EQ(outcome(m()), c.master_sees);
  EXPECT_EQ(outcome(f()), c.friend_sees);
  for (int i : {0, 1}) EXPECT_EQ(second(dev(i)).results, 1);
  // Rules out an empty text or a draw line, which the panel checks alone would not notice.
  EXPECT_NE(text(m(), "ResultsText").find("wins"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleByWinner,
    ::testing::Values(Finish{"Master", {0}, "YouWinPanel", "YoulosePanel"},
                      Finish{"Friend", {1}, "YoulosePanel", "YouWinPanel"},
                      // Both reach the goal at once: the master's own finish is known to it first.
                      Finish{"BothFriendFirst", {1, 0}, "YouWinPanel", "YoulosePanel"},
                      Finish{"BothMasterFirst", {0, 1}, "YouWinPanel", "YoulosePanel"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Flow, OneResultPerMatchLaterAnnouncementsAreIgnored) {
  match_on(testing::kSecondFamilyScene);
  score(m(), 1);
  h.run_for(0.2);
  second(m()).GameEnded();
  h.run_for(0.3);
  ASSERT_EQ(outcome(f()), "YoulosePanel");
  // Late announcements: the master's own, one forged with other scores, a friend's finish.
  second(m()).GameEnded();
  // Sent under the master's actor number, so the sender is acceptable and the rule of one result
  // per match has to stop it. If it counted, 0 to 9 would turn the friend's loss into a win and
  // set `Player_2Score` to 9; the last two checks cover both.
  deliver(f(), actor_of(m()), "AnounceWinner", {std::int32_t{0}, std::int32_t{9}});
  // Passes whether or not the button can still be clicked under the results. The direct call below
  // makes the friend's finish happen in either case.
  ASSERT_TRUE(click(f(), "FinishButton") || true);
  second(f()).GameEnded();
  h.run_for(0.3);
  for (int i : {0, 1}) EXPECT_EQ(second(dev(i)).results, 1);
  EXPECT_EQ(outcome(m()), "YouWinPanel");
  EXPECT_EQ(outcome(f()), "YoulosePanel");
  EXPECT_EQ(second(f()).Player_2Score, 0);
}

// --- the stayer wins ---------------------------------------------------------------------------------

struct Leave {
  const char* name;
  // Device index, 0 or 1; the stayer is `1 - leaver`.
  int leaver;
  bool after_results;
  bool stayer_lost;  // the stayer was shown the lose panel first
};

class StayerWins : public Flow, public ::testing::WithParamInterface<Leave> {};

TEST_P(StayerWins, WhenTheOtherLeavesDuringOrAfterTheMatch) {
  const Leave c = GetParam();
  match_on(testing::kSecondFamilyScene);
  platform::Device& leaver = dev(c.leaver);
  platform::Device& stayer = dev(1 - c.leaver);
  if (c.after_results) {
    // The single point decides who wins: given to the leaver, it makes the stayer lose 0 to 1
    // before the leave.
    score(c.stayer_lost ? leaver : stayer, 1);
    h.run_for(0.2);
    second(m()).GameEnded();
    h.run_for(0.3);
    ASSERT_EQ(outcome(stayer), c.stayer_lost ? "YoulosePanel" : "YouWinPanel");
  }
  net(leaver).leave_room(true);
  h.run_for(0.3);
  // Also holds for a stayer who was shown the lose panel: the win has to replace it, or `outcome`
  // would return "several".
  EXPECT_EQ(outcome(stayer), "YouWinPanel");
  EXPECT_FALSE(active(stayer, "ReplayButton"));
  EXPECT_TRUE(active(stayer, "LeaveButton")) << "a way back to the menu";
  // The match does not start again nor announce a second result.
  h.run_for(12.0);
  EXPECT_EQ(outcome(stayer), "YouWinPanel");
  // An upper bound, because a win by leaving during play need not run the result steps. After
  // announced results the count is already 1 and must stay there.
  EXPECT_LE(second(stayer).results, 1);
  ASSERT_TRUE(click(stayer, "LeaveButton"));
  h.step();
  EXPECT_EQ(stayer.active_scene_index(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StayerWins,
                         ::testing::Values(Leave{"FriendLeavesDuringPlay", 1, false, false},
                                           Leave{"MasterLeavesDuringPlay", 0, false, false},
                                           Leave{"WinnerLeavesAfterTheResults", 1, true, true},
                                           Leave{"LoserLeavesAfterTheResults", 1, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// --- the shared start ---------------------------------------------------------------------------------

class SharedStart : public Flow, public ::testing::WithParamInterface<int> {};

TEST_P(SharedStart, HidesThePartyCountdownPanelOnBothDevices) {
  open(GetParam());
  ASSERT_FALSE(testing::make_party(h).empty());
  h.step();
  // The panel must be seen open first; otherwise the checks below would also pass if it had never
  // been shown.
  ASSERT_TRUE(active(f(), "CountDownpanel"));
  ASSERT_TRUE(h.run_until([&] { return flow(f()).matches_begun() == 1; }, 5));
  EXPECT_FALSE(active(m(), "CountDownpanel"));
  EXPECT_FALSE(active(f(), "CountDownpanel"));
  EXPECT_TRUE(active(f(), "Game_play_screen"));
}

INSTANTIATE_TEST_SUITE_P(Families, SharedStart,
                         ::testing::Values(testing::kFirstFamilyScene, testing::kSecondFamilyScene,
                                           testing::kSecondFamilyByWinnerScene));

// --- messages from the other device -------------------------------------------------------------------

TEST_F(Flow, BadAnnouncementsAndScoresAreLoggedAndIgnored) {
  match_on(testing::kSecondFamilyByWinnerScene);
  const int master = actor_of(m());
  // All five messages carry the master's actor number, so their content is what must get them
  // refused. 7 is out of range, 0 stands for a draw and names no player, the string has the wrong
  // type, and two numbers are the form used by games announced by scores.
  deliver(f(), master, "AnounceWinner", {std::int32_t{7}});
  deliver(f(), master, "AnounceWinner", {std::int32_t{0}});
  deliver(f(), master, "AnounceWinner", {std::string("1")});
  deliver(f(), master, "AnounceWinner", {std::int32_t{1}, std::int32_t{2}});
  deliver(f(), master, "AddScoreRPC", {std::int32_t{3}});
  h.run_for(0.2);
  EXPECT_EQ(flow(f()).match_state(), MatchFlow::MatchState::Playing);
  EXPECT_EQ(outcome(f()), "");
  EXPECT_EQ(second(f()).Player_1Score + second(f()).Player_2Score, 0);
  EXPECT_TRUE(f().log().contains("winner 7 is no player number"));
  // A device that already left sends nothing that counts.
  const int friend_actor = actor_of(f());
  net(f()).leave_room(true);
  h.run_for(0.3);
  ASSERT_EQ(outcome(m()), "YouWinPanel");
  // Each message would leave its own trace if it counted: the first a lose panel, the second the
  // request panel, the third a second match. The three checks at the end look for these in the
  // same order.
  deliver(m(), friend_actor, "AnounceWinner", {std::int32_t{2}});
  deliver(m(), friend_actor, "ReplayRequestRecieved", {});
  deliver(m(), friend_actor, "MP_ReplayConformed", {});
  h.run_for(0.2);
  EXPECT_EQ(outcome(m()), "YouWinPanel");
  EXPECT_FALSE(active(m(), "ReplayRequestRecieved"));
  EXPECT_EQ(flow(m()).matches_begun(), 1);
}

TEST_F(Flow, FirstFamilyScoresForOtherPlayerNumbersChangeNothing) {
  match_on(testing::kFirstFamilyScene);
  // None of these numbers is 1 or 2. The call after the loop names a valid player, the sender's
  // own, but gives the points as a float, so the type alone must get it refused.
  for (int n : {0, 3, -1}) deliver(f(), actor_of(m()), "UpdateMPscore", {std::int32_t{n}, std::int32_t{5}});
  deliver(f(), actor_of(m()), "UpdateMPscore", {std::int32_t{1}, 2.5f});
  EXPECT_EQ(first(f()).Player_1_Score + first(f()).Player_2_Score, 0);
  EXPECT_TRUE(f().log().contains("UpdateMPscore: player number 3 ignored"));
}

TEST_F(Flow, FirstFamilyScoresCountOnlyForTheSendersOwnPosition) {
  match_on(testing::kFirstFamilyScene);
  struct Case {
    bool to_master;  // delivered on the master (sent by the friend) or on the friend (sent by the master)
    int player;
    bool counts;
  };
  // Points count when the player number is the sender's position: 2 for messages from the friend,
  // 1 for those from the master.
  for (const Case c : {Case{true, 1, false}, Case{true, 2, true}, Case{false, 2, false}, Case{false, 1, true}}) {
    platform::Device& on = c.to_master ? m() : f();
    platform::Device& from = c.to_master ? f() : m();
    FirstFamilyManager& g = first(on);
    // The totals carry over from case to case, so each case measures its own change, 5 or 0.
    const int before = g.Player_1_Score + g.Player_2_Score;
    deliver(on, actor_of(from), "UpdateMPscore", {std::int32_t{c.player}, std::int32_t{5}});
    EXPECT_EQ(g.Player_1_Score + g.Player_2_Score - before, c.counts ? 5 : 0)
        << "player " << c.player << " on " << on.name();
  }
  EXPECT_TRUE(m().log().contains("points for player 1 not sent by that player's device"));
  EXPECT_TRUE(f().log().contains("points for player 2 not sent by that player's device"));
  // A device's own points, through the real RPC, still count on both devices.
  const int on_master = first(m()).Player_2_Score;
  const int on_friend = first(f()).Player_2_Score;
  first(f()).Score();
  h.run_for(0.2);
  EXPECT_EQ(first(m()).Player_2_Score, on_master + 1);
  EXPECT_EQ(first(f()).Player_2_Score, on_friend + 1);
}

}  // namespace
}  // namespace qb::party
