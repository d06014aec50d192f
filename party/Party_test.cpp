// The menu controller, party manager and match flow, played through the test game on two devices.
#include <gtest/gtest.h>

#include "relay/protocol/Codes.h"

#include <set>

#include "party/MenuController.h"
#include "party/OnlineMenus.h"
#include "party/PlayerStrap.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/share/ShareService.h"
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

// Fixture for the tests below. Tests call open() first, since party(), first() and second() look
// their component up in the device's current scene. They look it up on each call, so a reference
// taken before a scene reload must not be kept across it.
struct Party : ::testing::Test {
  testing::Harness h{options()};
  static testing::HarnessOptions options() {
    testing::HarnessOptions o;
    o.setup = [](platform::Device& d) {
      // Scene 0 is an empty stand-by scene: a device that leaves the game lands here, which the
      // rejection test recognises by active scene index 0.
      d.scenes().add(0, "hub", [](platform::Scene&) {});
      testing::register_test_game(d.scenes());
    };
    return o;
  }
  // The names have to be stored before the scene loads, because the loaded scene decides whether
  // to show the nickname panel. With with_names false no name is written, so that panel is up when
  // the test begins.
  void open(int scene, bool with_names = true) {
    if (with_names) {
      h.master().settings().set_string("PlayerName", "Ann");
      h.friend_device().settings().set_string("PlayerName", "Bob");
    }
    h.load_scene(scene);
    h.step();
  }
  platform::Device& m() { return h.master(); }
  platform::Device& f() { return h.friend_device(); }
  TestParty& party(platform::Device& d) { return *d.scene()->find_component<TestParty>(); }
  MenuController& menu(platform::Device& d) { return *d.instances().get<MenuController>(); }
  FirstFamilyManager& first(platform::Device& d) { return *d.scene()->find_component<FirstFamilyManager>(); }
  SecondFamilyManager& second(platform::Device& d) { return *d.scene()->find_component<SecondFamilyManager>(); }
  platform::AdService& ads(platform::Device& d) { return *d.subsystem<platform::AdService>(); }
  // Party made and the friend arrived; the countdown then runs on the master.
  void party_up() { ASSERT_FALSE(testing::make_party(h).empty()); }
  // Takes a pointer to first() or second() instead of a manager, so one routine serves both
  // families and the manager is looked up afresh on each poll.
  template <class G>
  void play_to_results(G& (Party::*game)(platform::Device&)) {
    // A fatal assertion inside a helper returns from that helper only. If the party fails here,
    // the waits below still run and fail in their turn.
    party_up();
    // 25 s leaves room for the default party countdown of 20 s.
    ASSERT_TRUE(h.run_until([&] { return (this->*game)(m()).starts == 1 && (this->*game)(f()).starts == 1; }, 25));
    ASSERT_TRUE(h.run_until([&] { return active(m(), "ResultsPanel") && active(f(), "ResultsPanel"); }, 20));
  }
};

TEST_F(Party, RandomCodesUseTheThirtySixSymbols) {
  open(testing::kFirstFamilyScene);
  const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
  std::set<char> seen;
  // 200 codes of 6 give 1200 draws. If the draws are even, the chance that a given symbol never
  // turns up is (35/36)^1200, about 2 in 10^15, so asking for more than 30 of the 36 does not make
  // the test flaky.
  for (int i = 0; i < 200; ++i) {
    const std::string code = party(m()).CreateRandomString(6);
    ASSERT_EQ(code.size(), 6u);
    for (char c : code) {
      ASSERT_NE(symbols.find(c), std::string::npos) << code;
      seen.insert(c);
    }
  }
  EXPECT_GT(seen.size(), 30u);
  // A length of zero or less yields an empty string instead of an error.
  EXPECT_EQ(party(m()).CreateRandomString(0), "");
  EXPECT_EQ(party(m()).CreateRandomString(-3), "");
}

TEST_F(Party, StatesSwitchPanelsByExactNames) {
  open(testing::kFirstFamilyScene, false);
  auto& mc = menu(m());
  EXPECT_TRUE(active(m(), "NicknamePanel")) << "no nickname stored";
  // A state call first hides the panels on the hide list, then shows what belongs to the named
  // state. The menu screen is not on that list: Gameplay turns it off itself, which is why
  // JoinedRoom does not bring it back.
  mc.UiUpdateCall("Gameplay");
  EXPECT_TRUE(active(m(), "Game_play_screen"));
  EXPECT_FALSE(active(m(), "main_menu_screen"));
  EXPECT_FALSE(active(m(), "NicknamePanel"));
  mc.UiUpdateCall("JoinedRoom");
  EXPECT_TRUE(active(m(), "GenerateCodePanel"));
  EXPECT_FALSE(active(m(), "Game_play_screen"));
  EXPECT_FALSE(active(m(), "main_menu_screen")) << "only MainMenu shows the menu screen again";
  // An unknown name still runs the hiding half, so the code panel goes away and nothing replaces
  // it.
  mc.UiUpdateCall("gameplay");
  EXPECT_FALSE(active(m(), "GenerateCodePanel"));
  EXPECT_FALSE(active(m(), "Game_play_screen")) << "names are case-sensitive";
  mc.UiUpdateCall("MainMenu");
  EXPECT_TRUE(active(m(), "main_menu_screen"));
  menu(m()).YouWinPanel->set_active(true);
  // "null" works as a plain hide: the win panel switched on by hand disappears, while the menu
  // screen shown by the call before stays.
  mc.UiUpdateCall("null");
  EXPECT_FALSE(active(m(), "YouWinPanel")) << "result panels are in this game's hide list";
  EXPECT_TRUE(active(m(), "main_menu_screen"));
}

TEST_F(Party, NicknameRuleAndSave) {
  open(testing::kFirstFamilyScene, false);
  // Two characters are refused and three accepted, so this pins the lower bound of the length. A
  // refused name shows as a click that reports false.
  testing::type(m(), "NickNameText", "Jo");
  h.step();
  EXPECT_FALSE(click(m(), "SaveNameButton"));
  testing::type(m(), "NickNameText", "Joe");
  h.step();
  ASSERT_TRUE(click(m(), "SaveNameButton"));
  EXPECT_EQ(m().settings().get_string("PlayerName"), "Joe");
  EXPECT_FALSE(active(m(), "NicknamePanel"));
}

TEST_F(Party, CountdownOfTwentyShowsOnBothAndStartsTheMatch) {
  open(testing::kFirstFamilyScene);
  party_up();
  h.step();
  EXPECT_EQ(text(m(), "CountDownParty"), "Starting in \n20");
  EXPECT_EQ(text(f(), "CountDownParty"), "Starting in \n20");
  // One number per second: after 19 s the label reads 20 - 19 = 1 and the match has not begun. The
  // further 1.1 s reach 20.1 s, just past the last step.
  h.run_for(19.0);
  EXPECT_EQ(text(f(), "CountDownParty"), "Starting in \n1");
  EXPECT_EQ(first(m()).starts, 0);
  h.run_for(1.1);
  EXPECT_EQ(first(m()).starts, 1);
  EXPECT_EQ(first(f()).starts, 1);
  EXPECT_TRUE(active(f(), "Game_play_screen"));
  EXPECT_EQ(text(f(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(f(), "Player_2_NameText"), "Bob");
  EXPECT_EQ(text(m(), "CountDownText"), "4");
}

TEST_F(Party, CountdownOfThree) {
  open(testing::kFirstFamilyScene);
  // Set before the party forms, because the friend's arrival starts the countdown. Setting it on
  // the master is enough: the friend's label follows the master's count and shows 3 as well.
  party(m()).WaitTimeForPartyMode = 3;
  party_up();
  h.step();
  EXPECT_EQ(text(f(), "CountDownParty"), "Starting in \n3");
  h.run_for(2.0);
  EXPECT_EQ(text(f(), "CountDownParty"), "Starting in \n1");
  EXPECT_EQ(first(m()).starts, 0);
  h.run_for(1.1);
  EXPECT_EQ(first(m()).starts, 1);
}

TEST_F(Party, CountdownOfZeroStartsAtOnce) {
  open(testing::kFirstFamilyScene);
  party(m()).WaitTimeForPartyMode = 0;
  party_up();
  h.run_for(0.2);
  EXPECT_EQ(first(m()).starts, 1) << "0 starts at once";
  EXPECT_FALSE(active(f(), "CountDownpanel"));
}

TEST_F(Party, FriendLeavingStopsTheCountdownAndRejoiningStartsAFullOne) {
  open(testing::kFirstFamilyScene);
  // Calls make_party directly instead of party_up(), because the code is needed again for the
  // rejoin.
  const std::string code = testing::make_party(h);
  ASSERT_FALSE(code.empty());
  h.run_for(5.0);
  ASSERT_TRUE(click(f(), "LeavePartyButton"));
  // The countdown checks the members on its one-second step, so a little over a second is enough
  // for it to notice the leave.
  h.run_for(1.2);
  EXPECT_FALSE(active(m(), "CountDownpanel"));
  // Runs to about 26 s after the arrival, well past the 20 s at which the abandoned countdown
  // would have started a match.
  h.run_for(20.0);
  EXPECT_EQ(first(m()).starts, 0) << "no match starts";
  // The friend comes back with the same code, through the menu screen left behind.
  EXPECT_TRUE(active(f(), "main_menu_screen"));
  ASSERT_TRUE(click(f(), "OnlineButton"));
  h.step();
  ASSERT_TRUE(click(f(), "JoinPartyButton"));
  h.step();
  testing::type(f(), "JoiPartcCodeField", code);
  ASSERT_TRUE(click(f(), "JoinButton"));
  ASSERT_TRUE(h.run_until([&] { return active(m(), "CountDownpanel"); }));
  // The new countdown begins at 20 again, not at the 15 or so where the first one stopped.
  EXPECT_EQ(text(m(), "CountDownParty"), "Starting in \n20");
  ASSERT_TRUE(h.run_until([&] { return first(m()).starts == 1; }, 21.0));
  // The extra second would expose a second start, for example from a countdown left running beside
  // the new one.
  h.run_for(1.0);
  EXPECT_EQ(first(m()).starts, 1);
}

TEST_F(Party, JoinFailuresAndCodesInLowerCase) {
  open(testing::kFirstFamilyScene);
  click(m(), "OnlineButton");
  click(f(), "OnlineButton");
  ASSERT_TRUE(h.run_until([&] { return active(f(), "MultiplayerManiMenu") && active(m(), "MultiplayerManiMenu"); }));
  click(f(), "JoinPartyButton");
  h.step();
  testing::type(f(), "JoiPartcCodeField", "ZZZZZZ");
  click(f(), "JoinButton");
  ASSERT_TRUE(h.run_until([&] { return active(f(), "ConnectionFailedPanel"); }));
  EXPECT_EQ(text(f(), "FailedTitle"), "Could not join");
  // A busy relay says so (the player can try again); the next failure of a code says that again.
  party(f()).OnJoinRoomFailed(static_cast<int>(relay::Code::RelayBusy), "relay busy");
  EXPECT_EQ(text(f(), "FailedTitle"), "Relay busy");
  EXPECT_TRUE(active(f(), "ConnectionFailedPanel"));
  // The handler is called directly, so neither failure has to be staged on the relay. The order
  // matters: an ordinary failure after the busy one shows that the title is set anew each time.
  party(f()).OnJoinRoomFailed(static_cast<int>(relay::Code::RoomNotFound), "no room with this name");
  EXPECT_EQ(text(f(), "FailedTitle"), "Could not join");
  // A failure outside party mode changes nothing on screen.
  party(m()).OnJoinRoomFailed(13, "not found");
  EXPECT_FALSE(active(m(), "ConnectionFailedPanel"));

  click(m(), "CreatePartyButton");
  ASSERT_TRUE(h.run_until([&] { return active(m(), "GenerateCodePanel"); }));
  std::string lower = text(m(), "PartyNametext");
  // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
  // the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(click(f(), "RetryButton")) << "the friend can type again";
  h.step();
  party(f()).JoiPartcCodeField->set_text(lower);  // the field itself would raise it; JoinParty does too
  click(f(), "JoinButton");
  EXPECT_TRUE(h.run_until([&] { return active(f(), "GenerateCodePanel"); }));
}

TEST_F(Party, CreatingWhileNotConnectedDoesNothingAndOfflineIsARoomOfOne) {
  open(testing::kFirstFamilyScene);
  // Nobody has pressed OnlineButton yet, so there is no connection. The call must leave no trace:
  // no creating panel and no party code.
  party(m()).CreateParty();
  h.step();
  EXPECT_FALSE(active(m(), "GeneratingCodePanel"));
  EXPECT_TRUE(party(m()).PartyCode.empty());

  party(m()).PlayOfflineMode();
  h.run_for(0.2);
  EXPECT_TRUE(active(m(), "GenerateCodePanel"));
  // The offline room's name appears where a party code would otherwise be.
  EXPECT_EQ(text(m(), "PartyNametext"), "Offlineroom");
  EXPECT_EQ(m().scene()->find_components<PlayerStrap>().size(), 1u);
  // With a single member the party countdown must not begin, even after a couple of seconds.
  h.run_for(2.0);
  EXPECT_FALSE(active(m(), "CountDownpanel"));
  EXPECT_TRUE(m().log().contains("Playeing Offline Mode"));
}

TEST_F(Party, SharingSendsTheBareCodeWithTheSubject) {
  open(testing::kFirstFamilyScene);
  party_up();
  ASSERT_TRUE(click(m(), "ShareButton"));
  h.step();
  const auto& s = m().subsystem<platform::ShareService>()->last_share();
  EXPECT_EQ(s.subject, "Quillbox Invite Code:");
  // The text is the code and nothing else; the wording of the invitation travels in the subject.
  EXPECT_EQ(s.text, party(m()).PartyCode);
  EXPECT_EQ(s.chooser_title, "Share Via");
}

TEST_F(Party, BannerAtStartHiddenDuringTheMatchAndBackAtTheResults) {
  open(testing::kFirstFamilyScene);
  for (auto* d : {&m(), &f()}) ads(*d).initialize();
  EXPECT_TRUE(ads(m()).banner_visible());
  play_to_results(&Party::first);
  EXPECT_TRUE(ads(m()).banner_visible());
  EXPECT_TRUE(ads(f()).banner_visible());
  int hides = 0;
  // The comparison adds 1 for each HideBanner entry. The visible banner above would also pass if
  // it had never been hidden, so the count is what proves the hide during the match.
  for (const auto& e : ads(f()).history()) hides += e.call == platform::AdService::Call::HideBanner;
  EXPECT_EQ(hides, 1);
}

TEST_F(Party, ScoresAgreeOnBothDevicesAndTheResultFollowsEachPointOfView) {
  open(testing::kFirstFamilyScene);
  party_up();
  // Presses are made once the match clock is running, after both the party countdown and the
  // match's own countdown.
  ASSERT_TRUE(h.run_until([&] { return first(m()).is_routine_running("clock"); }, 30));
  click(f(), "ScoreButton");
  click(f(), "ScoreButton");
  click(m(), "ScoreButton");
  first(m()).UpdateMPscore(3, 10);  // another player number changes no total
  ASSERT_TRUE(h.run_until([&] { return active(m(), "ResultsPanel"); }, 15));
  // The wait above watched the master alone; this gives the friend's device time to reach its
  // result too.
  h.run_for(0.2);
  for (auto* d : {&m(), &f()}) {
    EXPECT_EQ(first(*d).Player_1_Score, 1);
    EXPECT_EQ(first(*d).Player_2_Score, 2);
    // Despite its name, this label carries player 2's score.
    EXPECT_EQ(text(*d, "Player_2_TimeText"), "2");
  }
  // The master is player 1 and has 1 point against 2, so the same totals read as a loss here and a
  // win on the friend's device.
  EXPECT_TRUE(active(m(), "YoulosePanel"));
  EXPECT_TRUE(active(f(), "YouWinPanel"));
}

TEST_F(Party, AcceptedReplayRestartsExactlyOneMatchOnEachDevice) {
  open(testing::kFirstFamilyScene);
  play_to_results(&Party::first);
  // Nobody scored, so the match ends 0 to 0 in a draw.
  EXPECT_TRUE(active(m(), "DrawPanel"));
  ASSERT_TRUE(click(f(), "ReplayButton"));
  EXPECT_TRUE(active(f(), "WaotingForReplayResponse"));
  EXPECT_FALSE(active(f(), "ResultsPanel"));
  h.run_for(0.1);
  ASSERT_TRUE(click(m(), "AcceptButton"));
  h.run_for(1.0);
  // The counter runs on from the first match: 1 + 1 = 2. A 3 would mean that the accept had
  // started two matches.
  EXPECT_EQ(first(m()).starts, 2);
  EXPECT_EQ(first(f()).starts, 2);
  EXPECT_FALSE(active(m(), "DrawPanel")) << "hidden by the restart's Gameplay state";
  EXPECT_FALSE(active(f(), "WaotingForReplayResponse"));
}

TEST_F(Party, BothAskingAtOnceEachSeeTheRequestAndTheFirstAcceptRestartsOnce) {
  open(testing::kFirstFamilyScene);
  play_to_results(&Party::first);
  click(m(), "ReplayButton");
  click(f(), "ReplayButton");
  h.run_for(0.1);
  EXPECT_TRUE(active(m(), "ReplayRequestRecieved"));
  EXPECT_TRUE(active(f(), "ReplayRequestRecieved"));
  // The friend accepts here, so the restart must also work when the accept comes from the device
  // that is not the master.
  click(f(), "AcceptButton");
  h.run_for(1.0);
  EXPECT_EQ(first(m()).starts, 2);
  EXPECT_EQ(first(f()).starts, 2);
}

TEST_F(Party, SecondFamilyRejectionKeepsTheRequestForASecondAndAHalfThenLeaves) {
  open(testing::kSecondFamilyScene);
  play_to_results(&Party::second);
  ASSERT_TRUE(click(m(), "ReplayButton"));
  // Asking for a replay clears the result. Both panels are checked, so the test does not depend on
  // which one was up.
  EXPECT_FALSE(active(m(), "YouWinPanel"));
  EXPECT_FALSE(active(m(), "DrawPanel"));
  h.run_for(0.1);
  ASSERT_TRUE(click(f(), "RejectButton"));
  // 1.4 s is just inside the delay of 1.5 s, so the panel and the scene are still there. The next
  // 0.2 s reach 1.6 s, and the rejecter is back in scene 0. The requester stays and shows the
  // rejection panel, where the first family would reload.
  h.run_for(1.4);
  EXPECT_TRUE(active(f(), "ReplayRequestRecieved"));
  EXPECT_EQ(f().active_scene_index(), testing::kSecondFamilyScene);
  h.run_for(0.2);
  EXPECT_EQ(f().active_scene_index(), 0);
  EXPECT_TRUE(active(m(), "ReplayRequestRejected"));
}

TEST_F(Party, SecondFamilyTheStayerWinsWhenTheOtherLeaves) {
  open(testing::kSecondFamilyScene);
  party_up();
  ASSERT_TRUE(h.run_until([&] { return second(m()).starts == 1; }, 25));
  second(f()).StartGame();  // the friend's multiplayer start sends nothing
  h.run_for(0.2);
  // An unchanged count on the master shows that no start message came from the friend.
  EXPECT_EQ(second(m()).starts, 1);
  f().subsystem<platform::NetworkService>()->leave_room(true);
  h.run_for(0.2);
  EXPECT_TRUE(active(m(), "YouWinPanel"));
  // With the other player gone there is nobody left to ask for a replay.
  EXPECT_FALSE(active(m(), "ReplayRequestButton"));
}

TEST_F(Party, ALostConnectionReloadsTheScene) {
  open(testing::kFirstFamilyScene);
  party_up();
  // Kept for comparison only. The reload replaces the scene, so this pointer must not be
  // dereferenced afterwards. The scene index stays the same, which leaves the changed object as
  // the sign of a reload.
  platform::Scene* before = m().scene();
  h.relay().stop(true);
  ASSERT_TRUE(h.run_until([&] { return m().scene() != before; }));
  EXPECT_EQ(m().active_scene_index(), testing::kFirstFamilyScene);
  EXPECT_TRUE(active(m(), "main_menu_screen"));
}

}  // namespace
}  // namespace qb::party
