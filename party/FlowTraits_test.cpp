// Each value of each trait of the match flow, the menu controller and the party manager: a scene
// built with that value, played to the point where the value shows, and the behaviour it names.
#include <functional>

#include "party/FlowScene_test.h"
#include "party/PartyManager.h"
#include "platform/engine/Log.h"
#include "platform/ui/UiRefs.h"

namespace qb::party {
namespace {

using platform::hide;
using platform::show;
using platform::shown;
using testing::active;
using testing::click;
using FT = FlowTraits;

// One row of the table: the scene to build and the function that plays and checks it. The function
// gets the fixture as its argument, so the rows need no captures and can be built before any
// device exists.
struct TraitCase {
  const char* name;
  SceneSpec spec;
  std::function<void(FlowScene&)> run;  // plays to the point and checks what the value names
  bool with_names = true;
};

SceneSpec with_flow(SceneSpec s, const std::function<void(FT&)>& change) {
  // The spec came in by value, so the change stays in this case and the next one starts from an
  // untouched spec.
  change(s.flow);
  return s;
}
SceneSpec with_menu(SceneSpec s, const std::function<void(MenuTraits&)>& change) {
  change(s.menu);
  return s;
}
SceneSpec with_party(SceneSpec s, const std::function<void(PartyTraits&)>& change) {
  change(s.party);
  return s;
}

// The friend asks for a replay at the results; the master answers with its reject button.
void friend_asks_master_rejects(FlowScene& t) {
  // A failed ASSERT leaves this helper but not the case that called it. The case goes on to its
  // own checks, and the test still counts as failed.
  ASSERT_TRUE(t.results_on());
  t.ask(t.f());
  // Gives the request time to reach the master, whose reject button is clicked next.
  t.h->run_for(0.1);
  ASSERT_TRUE(click(t.m(), "RejectButton"));
}

// The checks follow the request with no frame run between them, so the asking device has to clear
// its screen within the call itself. A false gameplay_hidden means unchanged, not visible: the
// screen must be as it was before the request.
void request_clears(FlowScene& t, bool gameplay_hidden, bool results_hidden, bool outcome_hidden) {
  ASSERT_TRUE(t.results_on());
  const bool gameplay_before = active(t.f(), "Game_play_screen");
  // An outcome panel has to be up beforehand, or the check that it was cleared would pass with
  // nothing done.
  ASSERT_NE(t.outcome(t.f()), "");
  t.ask(t.f());
  EXPECT_TRUE(active(t.f(), "WaotingForReplayResponse"));
  EXPECT_EQ(active(t.f(), "Game_play_screen"), gameplay_hidden ? false : gameplay_before);
  EXPECT_EQ(shown(t.menu(t.f()).ResultsPanel), !results_hidden);
  EXPECT_EQ(t.outcome(t.f()).empty(), outcome_hidden);
}

// Reads the countdown at about 3.5, 4.5 and 5.5 s after both matches have begun: "1", then the
// last text, then nothing. The last text is checked on both devices, the other two on the friend
// alone.
void countdown_end(FlowScene& t, const char* last) {
  ASSERT_TRUE(t.match_on());
  t.h->run_for(3.5);
  EXPECT_EQ(testing::text(t.f(), "CountDownText"), "1");
  t.h->run_for(1.0);
  EXPECT_EQ(testing::text(t.m(), "CountDownText"), last);
  EXPECT_EQ(testing::text(t.f(), "CountDownText"), last);
  t.h->run_for(1.0);
  EXPECT_FALSE(active(t.f(), "CountDownTimerObject"));
}

void hide_list(FlowScene& t, bool results_hidden, bool nickname_hidden) {
  MenuController& menu = t.menu(t.m());
  // Four panels are shown by hand, so a panel found hidden afterwards was hidden by the call. The
  // connecting panel goes with each list; the flags cover those that differ. With the short list,
  // for example, the results panels stay and the nickname panel goes.
  show(menu.YouWinPanel);
  show(menu.WaotingForReplayResponse);
  show(menu.NicknamePanel);
  show(menu.ConnectingPanel);
  menu.UiUpdateCall("Gameplay");
  EXPECT_EQ(shown(menu.YouWinPanel), !results_hidden);
  EXPECT_EQ(shown(menu.WaotingForReplayResponse), !results_hidden);
  EXPECT_EQ(shown(menu.NicknamePanel), !nickname_hidden);
  EXPECT_FALSE(shown(menu.ConnectingPanel));
  EXPECT_TRUE(shown(menu.Game_play_screen));
}

void disconnect_reloads(FlowScene& t, bool reloads) {
  ASSERT_TRUE(t.match_on());
  // Six seconds is past the countdown, which countdown_end() finds gone after 5.5.
  t.h->run_for(6.0);
  // Kept for comparison alone and never dereferenced, as a reload may destroy the scene. The index
  // cannot show a reload, because it is kTraitScene before and after.
  platform::Scene* before = t.m().scene();
  t.net(t.m()).disconnect();
  t.h->run_for(0.5);
  EXPECT_EQ(t.m().scene() != before, reloads);
  EXPECT_EQ(t.m().active_scene_index(), kTraitScene);
  if (!reloads) {
    // The match on this device is over: nothing of it runs on.
    EXPECT_EQ(t.flow(t.m()).match_state(), MatchFlow::MatchState::Ended);
    // Ten seconds is well beyond the two-second match the test body sets, so a match still running
    // would have shown an outcome by then.
    t.h->run_for(10.0);
    EXPECT_EQ(t.outcome(t.m()), "");
    EXPECT_FALSE(active(t.m(), "CountDownTimerObject"));
  }
}

// The menu's own Replay (the test menu overrides it with a cancel and the hub).
void base_replay(FlowScene& t) {
  ASSERT_TRUE(t.results_on());
  // The qualified name skips virtual dispatch, so this runs the base version even though the test
  // menu overrides it.
  t.menu(t.m()).MenuController::Replay();
  t.h->run_for(0.3);
}

// A case takes one of the three specs as it stands or changes one trait of it. Where the spec is
// taken as it stands, the value under test comes from that spec, so changing the spec also changes
// what the case proves.
const TraitCase kCases[] = {
    // --- FlowTraits::request_clears
    {"RequestClearsGameplayAndResults", first_spec(),
     [](FlowScene& t) { request_clears(t, true, true, false); }},
    {"RequestClearsGameplayOnly",
     with_flow(first_spec(), [](FT& f) { f.request_clears = FT::RequestClears::GameplayOnly; }),
     [](FlowScene& t) { request_clears(t, true, false, false); }},
    {"RequestClearsResultPanels",
     with_flow(first_spec(), [](FT& f) { f.request_clears = FT::RequestClears::ResultPanels; }),
     [](FlowScene& t) { request_clears(t, false, false, true); }},
    // --- FlowTraits::after_reject
    {"AfterRejectDelayedDisconnect", first_spec(),
     [](FlowScene& t) {
       friend_asks_master_rejects(t);
       // Brackets the delay: 1.3 s after the rejection the master is still on the request, and by
       // 1.6 s it is in the hub.
       t.h->run_for(1.3);
       EXPECT_TRUE(active(t.m(), "ReplayRequestRecieved"));
       EXPECT_EQ(t.m().active_scene_index(), kTraitScene);
       t.h->run_for(0.3);
       EXPECT_EQ(t.m().active_scene_index(), 0);
     }},
    {"AfterRejectMenuReplayAtOnce",
     with_flow(second_spec(), [](FT& f) { f.after_reject = FT::AfterReject::MenuReplayAtOnce; }),
     [](FlowScene& t) {
       friend_asks_master_rejects(t);
       // One frame is enough here, where the delayed variant still waits after 1.3 s. The friend
       // gets 0.3 s more, since the rejection has to travel to it.
       t.h->step();
       EXPECT_EQ(t.m().active_scene_index(), 0);
       t.h->run_for(0.3);
       EXPECT_TRUE(active(t.f(), "ReplayRequestRejected"));
     }},
    {"AfterRejectDisconnectAtOnce",
     with_flow(first_spec(), [](FT& f) { f.after_reject = FT::AfterReject::DisconnectAtOnce; }),
     [](FlowScene& t) {
       platform::Scene* before = t.m().scene();
       friend_asks_master_rejects(t);
       // Checked before the case runs any more frames, so the connection has to drop in answer to
       // the click; the reload may come later.
       EXPECT_FALSE(t.net(t.m()).is_connected());
       t.h->run_for(0.3);
       EXPECT_NE(t.m().scene(), before) << "the reload follows the disconnection";
       EXPECT_EQ(t.m().active_scene_index(), kTraitScene);
     }},
    {"AfterRejectLeaveRoomAndReloadAtOnce",
     with_flow(own_spec(), [](FT& f) { f.after_reject = FT::AfterReject::LeaveRoomAndReloadAtOnce; }),
     [](FlowScene& t) {
       platform::Scene* before = t.m().scene();
       friend_asks_master_rejects(t);
       t.h->step();
       EXPECT_NE(t.m().scene(), before);
       EXPECT_EQ(t.m().active_scene_index(), kTraitScene);
       // Same scene index but a new scene, and out of the room: a reload, not a trip to the hub.
       EXPECT_FALSE(t.net(t.m()).in_room());
       t.h->run_for(0.3);
       EXPECT_TRUE(active(t.f(), "ReplayRequestRejected"));
     }},
    // --- FlowTraits::on_rejected
    {"OnRejectedRejectionPanel",
     with_flow(first_spec(), [](FT& f) { f.on_rejected = FT::OnRejected::RejectionPanel; }),
     [](FlowScene& t) {
       friend_asks_master_rejects(t);
       t.h->run_for(0.2);
       EXPECT_TRUE(active(t.f(), "ReplayRequestRejected"));
       EXPECT_FALSE(active(t.f(), "WaotingForReplayResponse"));
       EXPECT_FALSE(active(t.f(), "Game_play_screen"));
       // Still being connected is what separates this value from DisconnectAtOnce, where the
       // friend drops the connection and reloads.
       EXPECT_TRUE(t.net(t.f()).is_connected());
     }},
    {"OnRejectedDisconnectAtOnce", first_spec(),
     [](FlowScene& t) {
       // The friend's scene this time, because the trait is about the device that is refused.
       platform::Scene* before = t.f().scene();
       friend_asks_master_rejects(t);
       t.h->run_for(0.3);
       EXPECT_FALSE(t.net(t.f()).is_connected());
       EXPECT_NE(t.f().scene(), before);
       EXPECT_TRUE(active(t.f(), "main_menu_screen"));
     }},
    // --- FlowTraits::announce
    {"AnnounceNone", first_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       // Sends both forms of the message, two scores and then a single winner; neither may end the
       // match or show an outcome.
       t.deliver(t.f(), t.net(t.m()).local_actor(), "AnounceWinner", {std::int32_t{0}, std::int32_t{3}});
       t.deliver(t.f(), t.net(t.m()).local_actor(), "AnounceWinner", {std::int32_t{2}});
       EXPECT_TRUE(t.playing(t.f()));
       EXPECT_EQ(t.outcome(t.f()), "");
     }},
    {"AnnounceByScores", second_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       // The scores are player 1's and then player 2's. The friend is player 2, so 0 and 3 make it
       // the winner and leave 3 in Player_2Score.
       t.deliver(t.f(), t.net(t.m()).local_actor(), "AnounceWinner", {std::int32_t{0}, std::int32_t{3}});
       EXPECT_EQ(t.outcome(t.f()), "YouWinPanel");
       EXPECT_EQ(t.second(t.f())->Player_2Score, 3);
     }},
    {"AnnounceByWinner", with_flow(second_spec(), [](FT& f) { f.announce = FT::Announce::ByWinner; }),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       // The single number names the winner: 1 is Ann, the master, so the friend's screen shows a
       // loss.
       t.deliver(t.f(), t.net(t.m()).local_actor(), "AnounceWinner", {std::int32_t{1}});
       EXPECT_EQ(t.outcome(t.f()), "YoulosePanel");
       EXPECT_NE(testing::text(t.f(), "ResultsText").find("Ann wins!"), std::string::npos);
     }},
    // --- FlowTraits::request_hides_results_panel
    {"RequestHidesResultsPanel", first_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(t.results_on());
       // The master asks and the friend is watched, because this trait concerns the screen that
       // receives the request. request_clears covers the one that sends it.
       t.ask(t.m());
       t.h->run_for(0.1);
       EXPECT_TRUE(active(t.f(), "ReplayRequestRecieved"));
       EXPECT_FALSE(shown(t.menu(t.f()).ResultsPanel));
     }},
    {"RequestKeepsResultsPanel",
     with_flow(first_spec(), [](FT& f) { f.request_hides_results_panel = false; }),
     [](FlowScene& t) {
       ASSERT_TRUE(t.results_on());
       t.ask(t.m());
       t.h->run_for(0.1);
       EXPECT_TRUE(active(t.f(), "ReplayRequestRecieved"));
       EXPECT_TRUE(shown(t.menu(t.f()).ResultsPanel));
       // Keeping the results panel does not keep the gameplay screen, which goes in this variant
       // too.
       EXPECT_FALSE(active(t.f(), "Game_play_screen"));
     }},
    // --- FlowTraits::other_leaving_wins
    {"OtherLeavingWins", second_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       t.net(t.f()).leave_room(true);
       // Time for the departure to reach the master, which then wins without any scores being
       // sent.
       t.h->run_for(0.3);
       EXPECT_EQ(t.outcome(t.m()), "YouWinPanel");
       EXPECT_EQ(t.flow(t.m()).match_state(), MatchFlow::MatchState::Over);
     }},
    {"OtherLeavingPlaysOn", with_flow(second_spec(), [](FT& f) { f.other_leaving_wins = false; }),
     [](FlowScene& t) {
       // Replaces the two seconds set by the test body, before the match begins.
       t.set_match_seconds(3.0f);
       ASSERT_TRUE(t.match_on());
       t.net(t.f()).leave_room(true);
       t.h->run_for(0.3);
       EXPECT_EQ(t.outcome(t.m()), "");
       EXPECT_TRUE(t.playing(t.m()));
       // The stayer's own clock ends its match.
       ASSERT_TRUE(t.h->run_until([&] { return !t.playing(t.m()); }, 10));
       EXPECT_EQ(t.outcome(t.m()), "DrawPanel");
     }},
    // --- FlowTraits::reload_on_disconnect (the party manager's own reload switched off)
    {"ReloadOnDisconnect", with_party(first_spec(), [](PartyTraits& p) { p.handles_disconnected = false; }),
     [](FlowScene& t) { disconnect_reloads(t, true); }},
    {"NoReloadOnDisconnect", with_party(own_spec(), [](PartyTraits& p) { p.handles_disconnected = false; }),
     [](FlowScene& t) { disconnect_reloads(t, false); }},
    // --- FlowTraits::countdown_says_go
    {"CountdownSaysZero", first_spec(), [](FlowScene& t) { countdown_end(t, "0"); }},
    {"CountdownSaysGo", with_flow(second_spec(), [](FT& f) { f.countdown_says_go = true; }),
     [](FlowScene& t) { countdown_end(t, "GO!"); }},
    // --- FlowTraits::results_show_replay_button (the game keeps the button hidden until then)
    {"ResultsShowTheReplayButton", second_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       // Hidden by hand on both devices once the match is on, so a button visible at the end was
       // shown by the results.
       for (auto* d : {&t.m(), &t.f()}) hide(t.flow(*d).ReplayRequestButton);
       ASSERT_TRUE(t.h->run_until([&] { return !t.playing(t.m()) && !t.playing(t.f()); }, 25));
       EXPECT_TRUE(active(t.m(), "ReplayButton"));
       EXPECT_TRUE(active(t.f(), "ReplayButton"));
     }},
    {"ResultsWithoutTheReplayButton",
     with_flow(second_spec(), [](FT& f) { f.results_show_replay_button = false; }),
     [](FlowScene& t) {
       ASSERT_TRUE(t.match_on());
       for (auto* d : {&t.m(), &t.f()}) hide(t.flow(*d).ReplayRequestButton);
       ASSERT_TRUE(t.h->run_until([&] { return !t.playing(t.m()) && !t.playing(t.f()); }, 25));
       // Proves that the results did come up, so the missing button is not just a screen that
       // never opened.
       EXPECT_TRUE(active(t.f(), "ResultsPanel"));
       EXPECT_FALSE(active(t.m(), "ReplayButton"));
       EXPECT_FALSE(active(t.f(), "ReplayButton"));
     }},
    // --- MenuTraits::hide_list
    {"HideListShort", with_menu(own_spec(), [](MenuTraits& m) { m.hide_list = MenuTraits::HideList::Short; }),
     [](FlowScene& t) { hide_list(t, false, true); }},
    {"HideListWithResults", first_spec(), [](FlowScene& t) { hide_list(t, true, true); }},
    {"HideListWithResultsNoNickname",
     with_menu(first_spec(),
               [](MenuTraits& m) { m.hide_list = MenuTraits::HideList::WithResultsNoNickname; }),
     [](FlowScene& t) { hide_list(t, true, false); }},
    // --- MenuTraits::nickname_rule
    {"NicknameRule", first_spec(),
     [](FlowScene& t) {
       ASSERT_TRUE(active(t.m(), "NicknamePanel"));
       ASSERT_TRUE(testing::type(t.m(), "NickNameText", "Al"));
       // A frame for the menu to take in the typed text before the button is tried.
       t.h->step();
       // Two letters are refused and three are accepted, which pins the rule to its limit.
       EXPECT_FALSE(click(t.m(), "SaveNameButton"));
       ASSERT_TRUE(testing::type(t.m(), "NickNameText", "Ali"));
       t.h->step();
       EXPECT_TRUE(click(t.m(), "SaveNameButton"));
     },
     false},
    {"NoNicknameRule", with_menu(first_spec(), [](MenuTraits& m) { m.nickname_rule = false; }),
     [](FlowScene& t) {
       ASSERT_TRUE(active(t.m(), "NicknamePanel"));
       ASSERT_TRUE(testing::type(t.m(), "NickNameText", "Al"));
       t.h->step();
       // The same two letters that the rule refuses are saved once it is off.
       EXPECT_TRUE(click(t.m(), "SaveNameButton"));
       EXPECT_FALSE(active(t.m(), "NicknamePanel"));
     },
     false},
    // --- MenuTraits::has_main_menu_state and main_menu_disconnects
    {"MainMenuState", first_spec(),
     [](FlowScene& t) {
       // The party gives the master a connection to keep, which the last check needs.
       ASSERT_FALSE(testing::make_party(*t.h).empty());
       hide(t.menu(t.m()).main_menu_screen);
       t.menu(t.m()).UiUpdateCall("MainMenu");
       EXPECT_TRUE(active(t.m(), "main_menu_screen"));
       EXPECT_TRUE(t.net(t.m()).is_connected()) << "this menu does not disconnect";
     }},
    {"NoMainMenuState", with_menu(own_spec(), [](MenuTraits& m) { m.has_main_menu_state = false; }),
     [](FlowScene& t) {
       // Hidden first, so the screen would show if the call still knew this state.
       hide(t.menu(t.m()).main_menu_screen);
       t.menu(t.m()).UiUpdateCall("MainMenu");
       EXPECT_FALSE(active(t.m(), "main_menu_screen"));
     }},
    {"MainMenuDisconnects", second_spec(),
     [](FlowScene& t) {
       // Without a connection to begin with, the check below would pass even if the menu
       // disconnected nothing.
       ASSERT_FALSE(testing::make_party(*t.h).empty());
       t.menu(t.m()).UiUpdateCall("MainMenu");
       EXPECT_FALSE(t.net(t.m()).is_connected());
     }},
    // --- MenuTraits::replay
    {"ReplayLeavesTheRoomThenTheHub", first_spec(),
     [](FlowScene& t) {
       base_replay(t);
       EXPECT_EQ(t.m().active_scene_index(), 0);
       EXPECT_FALSE(t.net(t.m()).in_room());
       // Counted on the friend's device, so the departure was seen by the other side and not just
       // recorded locally.
       EXPECT_EQ(t.net(t.f()).room_player_count(), 1);
     }},
    {"ReplayCancelsTheConnectionThenTheHub", second_spec(),
     [](FlowScene& t) {
       base_replay(t);
       EXPECT_EQ(t.m().active_scene_index(), 0);
       // Here the connection itself ends, where the first family's replay is checked for leaving
       // the room.
       EXPECT_FALSE(t.net(t.m()).is_connected());
     }},
    {"ReplayLeavesOnlineThenReloads",
     with_menu(own_spec(), [](MenuTraits& m) { m.replay = MenuTraits::ReplayDoes::LeaveOnlineThenReload; }),
     [](FlowScene& t) {
       platform::Scene* before = t.m().scene();
       base_replay(t);
       EXPECT_NE(t.m().scene(), before);
       EXPECT_EQ(t.m().active_scene_index(), kTraitScene);
       EXPECT_FALSE(t.net(t.m()).in_room());
     }},
    {"ReplayCustomIsTheGamesOwn",
     with_menu(own_spec(), [](MenuTraits& m) { m.replay = MenuTraits::ReplayDoes::Custom; }),
     [](FlowScene& t) {
       platform::Scene* before = t.m().scene();
       base_replay(t);
       // The base version changes no scene for this value; it logs that the game has no override.
       EXPECT_EQ(t.m().scene(), before);
       EXPECT_TRUE(t.m().log().contains("does not override it"));
       // The test menu's override is the way out.
       t.menu(t.m()).Replay();
       t.h->step();
       EXPECT_EQ(t.m().active_scene_index(), 0);
     }},
    // --- PartyTraits::cancel_hides_connecting_panel
    {"CancelSwitchesToTheMainMenu", first_spec(),
     [](FlowScene& t) {
       MenuController& menu = t.menu(t.m());
       // Both panels start opposite to the expected result, so the cancel has to change each of
       // them.
       hide(menu.main_menu_screen);
       show(menu.ConnectingPanel);
       t.party(t.m()).CancelConnection();
       EXPECT_FALSE(shown(menu.ConnectingPanel));
       EXPECT_TRUE(shown(menu.main_menu_screen));
     }},
    {"CancelHidesTheConnectingPanel", own_spec(),
     [](FlowScene& t) {
       MenuController& menu = t.menu(t.m());
       hide(menu.main_menu_screen);
       // Shown beforehand to prove that this cancel leaves it alone: the connecting panel goes and
       // no other menu is switched to.
       show(menu.MultiplayerManiMenu);
       show(menu.ConnectingPanel);
       t.party(t.m()).CancelConnection();
       EXPECT_FALSE(shown(menu.ConnectingPanel));
       EXPECT_FALSE(shown(menu.main_menu_screen));
       EXPECT_TRUE(shown(menu.MultiplayerManiMenu));
     }},
    // --- PartyTraits::handles_disconnected (the flow's own reload switched off)
    {"PartyManagerReloadsOnDisconnect", own_spec(), [](FlowScene& t) { disconnect_reloads(t, true); }},
    {"PartyManagerIgnoresDisconnect",
     with_party(own_spec(), [](PartyTraits& p) { p.handles_disconnected = false; }),
     [](FlowScene& t) { disconnect_reloads(t, false); }},
};

// Each case runs on a new fixture object, so no device or scene carries over from the case before.
struct Traits : FlowScene, ::testing::TestWithParam<TraitCase> {};

TEST_P(Traits, EachValueDoesWhatItNames) {
  build(GetParam().spec, GetParam().with_names);
  // Follows build(), because the managers it sets live in the loaded scene. Two seconds keeps the
  // cases that play to the results well inside the 25 s that results_on() allows.
  set_match_seconds(2.0f);
  GetParam().run(*this);
}

// The case name ends the test's name, so it must be unique and made of letters, digits or
// underscores. One case can be run alone with a filter such as
// Values/Traits.EachValueDoesWhatItNames/CountdownSaysGo.
INSTANTIATE_TEST_SUITE_P(Values, Traits, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qb::party
