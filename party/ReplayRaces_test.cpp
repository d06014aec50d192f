// The replay handshake when the two devices' messages cross, and a relay lost in the middle of a
// match, in each family of game managers.
#include "party/FlowScene_test.h"
#include "platform/engine/Log.h"

namespace qb::party {
namespace {

using testing::active;
using testing::click;

struct Family {
  const char* name;
  SceneSpec spec;
  bool requester_reloads_on_rejection;  // else it shows the rejection panel
  double delay = 0.0;                   // one way, seconds: messages that cross on the way
};

const Family kFamilies[] = {
    {"First", first_spec(), true},
    {"Second", second_spec(), false},
    {"Own", own_spec(), false},
    {"FirstSlow", first_spec(), true, 0.15},
    {"SecondSlow", second_spec(), false, 0.15},
    {"OwnSlow", own_spec(), false, 0.15},
};

std::string family_name(const ::testing::TestParamInfo<Family>& i) {
  return i.param.name;
}

struct Races : FlowScene, ::testing::TestWithParam<Family> {
  void SetUp() override {
    build(GetParam().spec, true, GetParam().delay);
    set_match_seconds(2.0f);
  }
  // Long enough for a message to arrive, or to go there and back.
  double lag() const { return 0.1 + 2 * GetParam().delay; }
};

TEST_P(Races, RejectThenAcceptInsideTheDelayDoesNotRestart) {
  ASSERT_TRUE(results_on());
  platform::Scene* requester_scene = f().scene();
  ask(f());
  h->run_for(lag());
  ASSERT_TRUE(active(m(), "ReplayRequestRecieved"));
  ASSERT_TRUE(click(m(), "RejectButton"));
  h->run_for(0.5);
  // The request panel is still up for the delay; its accept must not undo the rejection.
  if (active(m(), "AcceptButton")) click(m(), "AcceptButton");
  flow(m()).AcceptRequest();
  h->run_for(0.3);
  EXPECT_EQ(flow(m()).matches_begun(), 1);
  EXPECT_FALSE(playing(m()));
  if (f().scene() == requester_scene) {
    EXPECT_EQ(flow(f()).matches_begun(), 1);
    EXPECT_FALSE(playing(f())) << "the requester is in a match the rejecter will not play";
  }
  h->run_for(1.5);
  EXPECT_EQ(m().active_scene_index(), 0) << "the rejecter leaves after the delay";
  if (GetParam().requester_reloads_on_rejection) {
    EXPECT_NE(f().scene(), requester_scene);
    EXPECT_TRUE(active(f(), "main_menu_screen"));
  } else {
    EXPECT_TRUE(active(f(), "ReplayRequestRejected"));
    EXPECT_EQ(testing::text(f(), "RejectedText"), MenuController::kRejectedLine);
    EXPECT_FALSE(active(f(), "WaotingForReplayResponse"));
    EXPECT_FALSE(playing(f()));
  }
  h->run_for(5.0);
  EXPECT_FALSE(playing(f()));
}

TEST_P(Races, BothRequestAndBothAcceptAtOnceStartExactlyOneMatchOnEach) {
  ASSERT_TRUE(results_on());
  ask(m());
  ask(f());
  h->run_for(lag());
  for (auto* d : {&m(), &f()}) {
    EXPECT_TRUE(active(*d, "ReplayRequestRecieved")) << d->name();
    EXPECT_TRUE(active(*d, "WaotingForReplayResponse")) << d->name();
  }
  flow(m()).AcceptRequest();
  flow(f()).AcceptRequest();
  h->run_for(1.0);
  for (auto* d : {&m(), &f()}) {
    EXPECT_EQ(flow(*d).matches_begun(), 2) << d->name();
    EXPECT_TRUE(playing(*d)) << d->name();
    EXPECT_FALSE(active(*d, "ReplayRequestRecieved")) << d->name();
    EXPECT_FALSE(active(*d, "WaotingForReplayResponse")) << d->name();
  }
  // The second match runs one clock to one result.
  ASSERT_TRUE(h->run_until([&] { return !playing(m()) && !playing(f()); }, 15));
  EXPECT_EQ(flow(m()).matches_begun(), 2);
  EXPECT_NE(outcome(m()), "several");
}

TEST_P(Races, CrossedRequestsAcceptedByTheMasterAndRejectedByTheFriendEndInTheRejection) {
  ASSERT_TRUE(results_on());
  platform::Scene* master_scene = m().scene();
  ask(m());
  ask(f());
  h->run_for(lag());
  flow(m()).AcceptRequest();
  flow(f()).RejectRequest();
  h->run_for(0.5 + lag());
  if (m().scene() == master_scene) {
    // The start the master sent before the rejection reached it is not played on either side.
    EXPECT_FALSE(playing(m()));
    EXPECT_FALSE(active(m(), "CountDownTimerObject"));
    EXPECT_TRUE(active(m(), "ReplayRequestRejected"));
    const int begun = flow(m()).matches_begun();
    h->run_for(8.0);
    EXPECT_EQ(flow(m()).matches_begun(), begun);
    EXPECT_FALSE(active(m(), "CountDownTimerObject"));
    EXPECT_EQ(outcome(m()), "") << "no result of a match nobody plays";
    EXPECT_TRUE(active(m(), "ReplayRequestRejected"));
  } else {
    EXPECT_TRUE(GetParam().requester_reloads_on_rejection);
    EXPECT_TRUE(active(m(), "main_menu_screen"));
  }
  h->run_for(1.5);
  EXPECT_EQ(f().active_scene_index(), 0) << "the rejecter leaves";
}

// Who leaves and when: the stayer's request or accept finds nobody to answer.
struct AfterLeave : Races {
  void leave(platform::Device& d) {
    net(d).leave_room(true);
    h->run_for(0.3 + lag());
  }
  void expect_stayer_can_leave(platform::Device& stayer) {
    EXPECT_FALSE(active(stayer, "WaotingForReplayResponse"));
    EXPECT_FALSE(active(stayer, "ReplayRequestRecieved"));
    EXPECT_FALSE(playing(stayer));
    if (active(stayer, "ReplayRequestRejected")) {
      EXPECT_EQ(testing::text(stayer, "RejectedText"), MenuController::kOtherLeftLine) << "worded as a leave";
    }
    h->run_for(3.0);
    EXPECT_EQ(flow(stayer).matches_begun(), 1);
    // The results' leave button, or the leave button of the panel that says the friend is gone.
    ASSERT_TRUE(click(stayer, "LeaveButton") || click(stayer, "LeaveRejectedButton")) << "a way back";
    h->step();
    EXPECT_EQ(stayer.active_scene_index(), 0);
  }
};

TEST_P(AfterLeave, ARequestAfterTheOtherLeftIsIgnored) {
  ASSERT_TRUE(results_on());
  const int friend_actor = net(f()).local_actor();
  leave(f());
  ask(m());
  deliver(m(), friend_actor, "ReplayRequestRecieved");
  h->run_for(0.2 + lag());
  expect_stayer_can_leave(m());
}

TEST_P(AfterLeave, AnAcceptAfterTheRequesterLeftIsIgnored) {
  ASSERT_TRUE(results_on());
  ask(m());
  h->run_for(lag());
  ASSERT_TRUE(active(f(), "ReplayRequestRecieved"));
  leave(m());
  flow(f()).AcceptRequest();
  h->run_for(0.2 + lag());
  expect_stayer_can_leave(f());
}

TEST_P(AfterLeave, AWaitingRequesterIsFreedWhenTheOtherLeaves) {
  ASSERT_TRUE(results_on());
  ask(f());
  h->run_for(lag());
  ASSERT_TRUE(active(f(), "WaotingForReplayResponse"));
  leave(m());
  if (GetParam().spec.flow.family != FlowTraits::Family::Second) {
    EXPECT_TRUE(active(f(), "ReplayRequestRejected")) << "told that nobody will answer";
  }
  expect_stayer_can_leave(f());
}

TEST_P(AfterLeave, AStartTheMasterSentJustBeforeLeavingIsStillAStartFromTheMaster) {
  ASSERT_TRUE(results_on());
  ask(f());
  h->run_for(lag());
  ASSERT_TRUE(active(m(), "ReplayRequestRecieved"));
  flow(m()).AcceptRequest();  // the new start goes out at once...
  net(m()).leave_room(true);  // ...and the master is gone in the same frame
  ASSERT_TRUE(h->run_until([&] { return net(f()).room_player_count() == 1; }, 5));
  EXPECT_EQ(flow(f()).matches_begun(), 2) << "the start arrived before the leave";
  // It is the master's start: the stayer does not take it for another device's, nor start one of
  // its own as if it had already become the master client.
  EXPECT_FALSE(f().log().contains("only the master client starts a match"));
  if (flow(f()).flow_traits().other_leaving_wins) {
    EXPECT_EQ(outcome(f()), "YouWinPanel");
    EXPECT_FALSE(playing(f()));
  }
}

TEST_P(Races, ARequestDuringTheResultsAnimationIsShownWithTheResult) {
  set_match_seconds(4.0f);
  ASSERT_TRUE(match_on());
  h->run_for(6.0);
  ASSERT_TRUE(playing(f()));
  deliver(f(), net(m()).local_actor(), "ReplayRequestRecieved");
  h->step();  // delivered here, as if it had just arrived
  EXPECT_FALSE(active(f(), "ReplayRequestRecieved")) << "held until the result shows";
  EXPECT_EQ(flow(f()).replay_state(), MatchFlow::ReplayState::Held);
  ASSERT_TRUE(h->run_until([&] { return !playing(f()); }, 10));
  EXPECT_TRUE(active(f(), "ReplayRequestRecieved"));
  EXPECT_EQ(flow(f()).replay_state(), MatchFlow::ReplayState::Requested);
  // And it can be answered: the accept restarts the match once.
  ASSERT_TRUE(click(f(), "AcceptButton"));
  h->run_for(1.0);
  EXPECT_EQ(flow(m()).matches_begun(), 2);
  EXPECT_EQ(flow(f()).matches_begun(), 2);
}

INSTANTIATE_TEST_SUITE_P(Families, Races, ::testing::ValuesIn(kFamilies), family_name);
INSTANTIATE_TEST_SUITE_P(Families, AfterLeave, ::testing::ValuesIn(kFamilies), family_name);

// --- the relay lost in the middle of a match ---------------------------------------------------------

struct Lost {
  const char* name;
  Family family;
  double after;   // seconds after the match start
  bool graceful;  // the relay says goodbye, or goes silent
};

struct RelayLostMidMatch : FlowScene, ::testing::TestWithParam<Lost> {};

TEST_P(RelayLostMidMatch, BothReloadAndNothingOfTheOldMatchRunsOn) {
  const Lost c = GetParam();
  build(c.family.spec);
  set_match_seconds(4.0f);
  h->relay().set_peer_timeout(2.0);
  ASSERT_TRUE(match_on());
  h->run_for(c.after);
  platform::Scene* before[] = {m().scene(), f().scene()};
  h->relay().stop(c.graceful);
  ASSERT_TRUE(h->run_until([&] { return m().scene() != before[0] && f().scene() != before[1]; }, 15));
  for (auto* d : {&m(), &f()}) {
    EXPECT_EQ(d->active_scene_index(), kTraitScene);
    EXPECT_TRUE(active(*d, "main_menu_screen")) << d->name();
  }
  // Whatever the old match had scheduled (countdown, clock, result) never reaches the new scene.
  h->run_for(15.0);
  for (auto* d : {&m(), &f()}) {
    EXPECT_EQ(flow(*d).matches_begun(), 0) << d->name();
    EXPECT_EQ(flow(*d).match_state(), MatchFlow::MatchState::Idle) << d->name();
    EXPECT_EQ(outcome(*d), "") << d->name();
    EXPECT_FALSE(active(*d, "CountDownTimerObject")) << d->name();
    EXPECT_FALSE(active(*d, "ResultsPanel")) << d->name();
    EXPECT_FALSE(active(*d, "Game_play_screen")) << d->name();
    EXPECT_TRUE(active(*d, "main_menu_screen")) << d->name();
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RelayLostMidMatch,
                         ::testing::Values(Lost{"FirstInTheCountdown", kFamilies[0], 2.0, true},
                                           Lost{"FirstInPlay", kFamilies[0], 6.0, false},
                                           Lost{"FirstAtTheResults", kFamilies[0], 10.0, true},
                                           Lost{"SecondInTheCountdown", kFamilies[1], 2.0, false},
                                           Lost{"SecondInPlay", kFamilies[1], 6.0, true},
                                           Lost{"SecondAtTheResults", kFamilies[1], 10.0, false},
                                           Lost{"OwnInTheCountdown", kFamilies[2], 2.0, true},
                                           Lost{"OwnInPlay", kFamilies[2], 6.0, false},
                                           Lost{"OwnAtTheResults", kFamilies[2], 10.0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qb::party
