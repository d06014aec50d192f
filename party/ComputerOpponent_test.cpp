// The computer as the friend: a hidden device that joins by the code, plays, accepts replays and
// goes away with the player; played through the test game with the harness.
#include "party/ComputerOpponent.h"

#include <gtest/gtest.h>

#include "party/PartyManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "testing/Harness.h"
#include "testing/TestGame.h"
#include "testing/UiDriver.h"

namespace qb::party {
namespace {

using testing::active;
using testing::click;
using testing::text;

struct Computer : ::testing::Test {
  testing::Harness h{options(1)};
  ComputerOpponent* computer = nullptr;

  static testing::HarnessOptions options(int devices) {
    testing::HarnessOptions o;
    o.devices = devices;
    o.setup = [](platform::Device& d) {
      d.scenes().add(0, "hub", [](platform::Scene&) {});
      testing::register_test_game(d.scenes());
    };
    return o;
  }
  void SetUp() override {
    computer = &h.add_computer(0);
    h.master().settings().set_string("PlayerName", "Ann");
    h.master().load_scene_now(testing::kFirstFamilyScene);
    h.step();
  }
  platform::Device& player() { return h.master(); }
  testing::FirstFamilyManager& game(platform::Device& d) {
    return *d.scene()->find_component<testing::FirstFamilyManager>();
  }
};

TEST_F(Computer, JoinsByTheCodeAsAFriendAndTheMatchStartsAfterAShortCountdown) {
  ASSERT_TRUE(testing::play_vs_computer(h));
  platform::Device* c = h.computer();
  ASSERT_NE(c, nullptr);
  auto* cnet = c->subsystem<platform::NetworkService>();
  auto* pnet = player().subsystem<platform::NetworkService>();
  EXPECT_EQ(cnet->room_name(), pnet->room_name());
  EXPECT_TRUE(pnet->is_master_client());  // the player created the party: always player 1
  ASSERT_EQ(pnet->player_list().size(), 2u);
  EXPECT_EQ(pnet->player_list()[1].nick_name, "Computer");
  EXPECT_EQ(text(player(), "CountDownParty"), "Starting in \n3");
  // Its own settings: the player's nickname is untouched, the computer's lives in memory.
  EXPECT_EQ(player().settings().get_string("PlayerName"), "Ann");
  EXPECT_EQ(c->settings().get_string("PlayerName"), "Computer");

  ASSERT_TRUE(h.run_until([&] { return active(player(), "Game_play_screen"); }, 3.5));
  EXPECT_TRUE(h.run_until([&] { return active(*c, "Game_play_screen"); }, 0.5));
  EXPECT_EQ(text(player(), "Player_2_NameText"), "Computer");
}

TEST_F(Computer, AcceptsEveryReplayAndLeavesWithThePlayer) {
  ASSERT_TRUE(testing::play_vs_computer(h));
  for (int match = 1; match <= 3; ++match) {
    ASSERT_TRUE(h.run_until([&] { return active(player(), "ResultsPanel"); }, 30.0)) << match;
    EXPECT_EQ(game(player()).starts, match);
    if (match == 3) break;
    ASSERT_TRUE(click(player(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return game(player()).starts == match + 1; }, 5.0)) << match;
    EXPECT_EQ(game(*h.computer()).starts, match + 1);
  }
  ASSERT_TRUE(click(player(), "LeaveButton"));
  h.step(3);
  EXPECT_EQ(h.computer(), nullptr);
  EXPECT_FALSE(computer->running());
}

// However the player goes, the hidden device goes too, at once.
TEST_F(Computer, NoHiddenDeviceOutlivesThePlayersParty) {
  struct Case {
    const char* name;
    double after;  // seconds after pressing Play vs computer
    std::function<void(Computer&)> leave;
  };
  const std::vector<Case> cases = {
      {"leave during the join", 0.05,
       [](Computer& t) { t.player().instances().get<PartyManager>()->LeaveRoom(); }},
      {"leave in the lobby", 1.0,
       [](Computer& t) { t.player().instances().get<PartyManager>()->LeaveRoom(); }},
      {"scene changes mid-match", 6.0, [](Computer& t) { t.player().load_scene(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player().load_scene_now(testing::kFirstFamilyScene);
    h.step();
    ASSERT_TRUE(click(player(), "OnlineButton"));
    ASSERT_TRUE(h.run_until([&] { return active(player(), "MultiplayerManiMenu"); }));
    ASSERT_TRUE(click(player(), "PlayVsComputerButton"));
    h.run_for(c.after);
    ASSERT_TRUE(computer->running());
    c.leave(*this);
    h.step(2);
    EXPECT_FALSE(computer->running());
    EXPECT_EQ(h.computer(), nullptr);
  }
}

// A party the computer cannot get into (here already full) ends on the usual failed panel, with
// the player out of it and no hidden device left.
TEST(ComputerRefused, AFullPartyShowsTheFailedPanel) {
  testing::Harness h{Computer::options(2)};
  ComputerOpponent& computer = h.add_computer(0);
  h.master().settings().set_string("PlayerName", "Ann");
  h.friend_device().settings().set_string("PlayerName", "Bob");
  h.load_scene(testing::kFirstFamilyScene);
  h.step();
  auto& p = h.master();
  auto& f = h.friend_device();
  ASSERT_TRUE(click(p, "OnlineButton") && click(f, "OnlineButton"));
  ASSERT_TRUE(
      h.run_until([&] { return active(p, "MultiplayerManiMenu") && active(f, "MultiplayerManiMenu"); }));
  ASSERT_TRUE(click(p, "PlayVsComputerButton"));
  ASSERT_TRUE(h.run_until([&] { return computer.running(); }));
  // The friend is quicker than the computer's fingers.
  const std::string code = p.subsystem<platform::NetworkService>()->room_name();
  f.subsystem<platform::NetworkService>()->join_room(code);
  ASSERT_TRUE(h.run_until([&] { return !computer.running(); }, ComputerOpponent::kJoinTimeout + 1.0));
  EXPECT_TRUE(h.run_until([&] { return active(p, "ConnectionFailedPanel"); }, 1.0));
  EXPECT_FALSE(p.subsystem<platform::NetworkService>()->in_room());
  EXPECT_EQ(h.computer(), nullptr);
}

}  // namespace
}  // namespace qb::party
