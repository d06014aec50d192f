// Platform jumper played through its scene on two devices and the in-process relay.
#include "games/platform_jumper/GameManagerPlatformJumper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "games/platform_jumper/JumperplayerInit.h"
#include "games/platform_jumper/PlatformPad.h"
#include "games/platform_jumper/Platforms.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "games/platform_jumper/Scene.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/RectTransform.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::platform_jumper {
namespace {

using testing::active;
using testing::click;
using testing::text;

// Plays two devices in one process: device 0 is the master and player 1 (Ann), device 1 the friend
// and player 2 (Bob). A test first calls online_match, then play_starts, and only then moves
// characters with put_on. The helpers look everything up in the current scene on each call, so
// they keep working when a replay replaces the characters.
struct PlatformJumper : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  std::string code;
  PlatformJumper() {
    testing::open_game(h, kBuildIndex);
  }
  GameManagerPlatformJumper& game(int i) {
    return *h.device(i).scene()->find_component<GameManagerPlatformJumper>();
  }
  // Null until the character has spawned and again once the results remove it, so tests wait for
  // it before they use it.
  PlayerJumper* mine(int i) { return game(i).jumper.get(); }
  // The other player's character as device i sees it.
  PlayerJumper* theirs(int i) {
    // The copy is found although its PlayerJumper is disabled here; ownership alone tells the two
    // characters apart.
    for (PlayerJumper* p : h.device(i).scene()->find_components<PlayerJumper>()) {
      if (!p->is_mine()) return p;
    }
    return nullptr;
  }
  // Both devices have their own copy of each platform, so i chooses whose view is read; n must be
  // a number that exists, as the result is dereferenced unchecked.
  PlatformPad& pad(int i, int n) { return *h.device(i).scene()->find_component<Platforms>()->pad(n); }
  int goal() { return h.master().scene()->find_component<Platforms>()->highest_number(); }
  // Both in a party, both characters standing on the floor of both devices.
  void online_match() {
    // Kept in a field because ASSERT needs a void function; tests later ask the relay about this
    // room, and an empty code means that no party has been made yet.
    code = testing::make_party(h);
    ASSERT_FALSE(code.empty());
    // Only the own characters are asked for IsGrounded: the other player's copy has no collider
    // here and just has to exist.
    ASSERT_TRUE(h.run_until(
        [&] {
          return mine(0) && mine(1) && mine(0)->IsGrounded && mine(1)->IsGrounded && theirs(0) && theirs(1);
        },
        40.0));
  }
  void play_starts() {
    // Call it once the match's characters exist. Before the countdown has appeared the condition
    // is already true and the wait would end at once.
    ASSERT_TRUE(h.run_until(
        [&] {
          return !active(h.master(), "CountDownTimerObject") &&
                 !active(h.friend_device(), "CountDownTimerObject");
        },
        8.0));
  }
  // Device i's own character, standing still on platform n of that device.
  void put_on(int i, int n) {
    // Needs a spawned character. It is taken off its parent first, so nothing it stood on before
    // carries it along, and its speed is cleared because a finish counts only at rest.
    PlayerJumper& p = *mine(i);
    PlatformPad& target = pad(i, n);
    p.transform().set_parent(nullptr);
    p.transform().set_position({target.transform().position().x, target.top() + 0.41f, 0.0f});
    p.rb.get()->set_velocity({0.0f, 0.0f});
  }
  // Every shown floating name lies on the screen of both devices.
  void labels_on_screen() {
    // A hidden label is skipped, since its rectangle is never seen. The check is against the whole
    // screen, not the narrower band of the game: a label at y 1270 with height 30 would end at
    // 1300 and fail.
    for (int i = 0; i < 2; ++i) {
      for (const char* name : {"Player_1_Name_Display", "Player_2_Name_Display"}) {
        if (!active(h.device(i), name)) continue;
        const platform::Rect r =
            testing::find(h.device(i), name)->get_component<platform::RectTransform>()->screen_rect();
        EXPECT_TRUE(r.y >= 0.0f && r.y + r.h <= 1280.0f) << name << " on device " << i << " at y " << r.y;
      }
    }
  }
  bool both_show_results() {
    return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel");
  }
  // Winner 1 or 2: the same outcome on both devices, each from its own side, once.
  void outcome_is(int winner) {
    // Comparing each panel with a condition also catches a panel that should be hidden. For winner
    // 2 the master must show only the losing panel and the friend only the winning one.
    EXPECT_EQ(active(h.master(), "YouWinPanel"), winner == 1);
    EXPECT_EQ(active(h.master(), "YoulosePanel"), winner == 2);
    EXPECT_EQ(active(h.friend_device(), "YouWinPanel"), winner == 2);
    EXPECT_EQ(active(h.friend_device(), "YoulosePanel"), winner == 1);
    EXPECT_EQ(text(h.master(), "ResultsText"), text(h.friend_device(), "ResultsText"));
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // exactly when the text opens with the winner's line.
    EXPECT_EQ(text(h.master(), "ResultsText").rfind(winner == 1 ? "Ann wins!\n" : "Bob wins!\n", 0), 0u)
        << text(h.master(), "ResultsText");
  }
};

TEST_F(PlatformJumper, BothCharactersShareOneSceneAndThePlatformsMoveOnTheMasterAndFollowOnTheFriend) {
  online_match();
  EXPECT_EQ(text(h.master(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(h.friend_device(), "Player_2_NameText"), "Bob");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("device " + std::to_string(i));
    EXPECT_EQ(mine(i)->PlayerID, i + 1);
    // On device 0 this gives 2, on device 1 it gives 1: always the number that is not its own.
    EXPECT_EQ(theirs(i)->PlayerID, 2 - i);
    // The other player's copy is inert here: no collider, no control, not dynamic.
    auto* init = theirs(i)->game_object().get_component<JumperplayerInit>();
    EXPECT_FALSE(init->col.get()->enabled());
    EXPECT_FALSE(theirs(i)->enabled());
    EXPECT_NE(init->rb.get()->body_type, platform::RigidbodyType2D::Dynamic);
    EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), "0");
    EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), "0");
    // The floating names follow both characters.
    auto& m = *h.device(i).scene()->find_component<party::MenuController>();
    // Label 1 belongs to the master's character on both devices, which is the own one on device 0
    // and the copy on device 1.
    EXPECT_EQ(m.Player_1_Name_Display.get()->Target.get(), &(i == 0 ? mine(i) : theirs(i))->game_object());
    EXPECT_EQ(text(h.device(i), "Player_1_Name_DisplayText"), "Ann");
    EXPECT_EQ(text(h.device(i), "Player_2_Name_DisplayText"), "Bob");
  }
  EXPECT_TRUE(game(0).PlatformsStarted);
  for (int n = 1; n <= goal(); ++n) {
    SCOPED_TRACE("platform " + std::to_string(n));
    EXPECT_TRUE(pad(0, n).moving());
    EXPECT_FALSE(pad(1, n).moving()) << "only the master client drives the platforms";
    // Exact equality holds because the friend receives the speed from the master; a speed drawn
    // separately on each device would differ.
    EXPECT_EQ(pad(1, n).stats.Speed, pad(0, n).stats.Speed);
    EXPECT_GE(pad(0, n).stats.Speed, pad(0, n).MinSpeed);
    EXPECT_LE(pad(0, n).stats.Speed, pad(0, n).MaxSpeed);
  }
  const float x0 = pad(1, 3).transform().position().x;
  h.run_for(1.0);
  EXPECT_NE(pad(1, 3).transform().position().x, x0) << "the friend sees the platform slide";
  // The friend's platform follows over the network and may trail the master's, hence the
  // tolerance.
  EXPECT_NEAR(pad(1, 3).transform().position().x, pad(0, 3).transform().position().x, 0.4f);
}

TEST_F(PlatformJumper, TheFirstToComeToRestOnTheGoalWinsTheSameOutcomeOnBoth) {
  // The cases run in one party, one after the other, so the second and third also prove that a
  // replay starts with clean finish flags.
  const struct {
    const char* name;
    bool master_finishes, friend_finishes;
    int winner;  // 0: either, but one for both
  } cases[] = {
      {"the master", true, false, 1}, {"the friend", false, true, 2}, {"both in one frame", true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (code.empty()) {
      online_match();
    } else {
      ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
      ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ReplayRequestRecieved"); }, 5.0));
      ASSERT_TRUE(click(h.master(), "AcceptButton"));
      // The results removed the old characters, so both devices must have the new ones before
      // put_on can use them.
      ASSERT_TRUE(h.run_until([&] { return mine(0) && mine(1) && theirs(0) && theirs(1); }, 10.0));
    }
    play_starts();
    if (c.master_finishes) put_on(0, goal());
    if (c.friend_finishes) put_on(1, goal());
    ASSERT_TRUE(h.run_until([&] { return both_show_results(); }, 5.0));
    // With both finishing together either may win. The master's panel names the winner, and
    // outcome_is then demands that the friend agrees.
    const int winner = c.winner ? c.winner : (active(h.master(), "YouWinPanel") ? 1 : 2);
    outcome_is(winner);
    EXPECT_EQ(game(0).Player_1Score == goal() || game(0).Player_2Score == goal(), true);
    h.run_for(0.5);
    outcome_is(winner);  // a late second finish changes nothing
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(h.device(i).scene()->find_components<JumperplayerInit>(true).empty()) << "device " << i;
      EXPECT_TRUE(game(i).GameEndedbool);
      EXPECT_TRUE(active(h.device(i), "ReplayButton"));
    }
    // The relay keeps its own record of spawned objects, so empty scenes on the devices do not
    // prove this.
    EXPECT_EQ(h.relay().core().room_object_count(code), 0u) << "the relay forgets the finished characters";
  }
}

TEST_F(PlatformJumper, MessagesFromTheOtherDeviceAreCheckedBeforeUse) {
  online_match();
  play_starts();
  // A real landing first gives player 2 the score 3, so that any forged score that got through
  // would show as a change.
  put_on(1, 3);
  ASSERT_TRUE(h.run_until([&] { return game(0).Player_2Score == 3; }, 3.0));
  auto* friend_view = mine(1)->game_object().get_component<platform::NetworkView>();
  // The friend's copy of a platform the master owns: the values sent through it are ordinary, so
  // only the sender can be the reason to refuse them.
  auto* pad_view = pad(1, 2).game_object().get_component<platform::NetworkView>();
  const float speed = pad(0, 2).stats.Speed;
  // Each comparison with NaN is false, so a check that only refuses values below a minimum or
  // above a maximum would let it pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Sent by the friend's device to the master only, so the friend's own copy is not disturbed.
  friend_view->rpc("UpdatePlayerScore", platform::RpcTarget::Others, 99, 2);               // no such platform
  friend_view->rpc("UpdatePlayerScore", platform::RpcTarget::Others, 5, 1);                // not its player
  friend_view->rpc("UpdatePlayerScore", platform::RpcTarget::Others, -1, 2);               // no such platform
  friend_view->rpc("SetDisplayName", platform::RpcTarget::Others, std::string("Eve"), 1);  // not its player
  friend_view->rpc("SetDisplayName", platform::RpcTarget::Others, std::string(200, 'x'), 2);  // too long
  friend_view->rpc("UpdatePlayerScore", platform::RpcTarget::Others, 1.5f, 2);                // wrong types
  pad_view->rpc("StatsRecieved", platform::RpcTarget::Others, 40.0f, 0.0f, 1);  // not the platform's owner
  // These two come from the rightful owner, so an ownership check cannot stop them and the value
  // itself has to be refused.
  auto* master_pad_view = pad(0, 2).game_object().get_component<platform::NetworkView>();
  master_pad_view->rpc("StatsRecieved", platform::RpcTarget::Others, nan, 0.0f,
                       1);  // from the owner, but NaN
  master_pad_view->rpc("StatsRecieved", platform::RpcTarget::Others, -2.0f, 0.0f, 1);
  // Gives the messages time to arrive; without it the expectations below would hold simply because
  // nothing had been delivered.
  h.run_for(0.5);
  EXPECT_EQ(game(0).Player_2Score, 3);
  EXPECT_EQ(game(0).Player_1Score, 0);
  EXPECT_EQ(text(h.master(), "Player_2_TimeText"), "3");
  EXPECT_EQ(text(h.master(), "Player_1_Name_DisplayText"), "Ann");
  EXPECT_EQ(text(h.master(), "Player_2_Name_DisplayText"), "Bob");
  EXPECT_EQ(pad(0, 2).stats.Speed, speed);
  EXPECT_EQ(pad(1, 2).stats.Speed, speed);
  EXPECT_FALSE(active(h.master(), "ResultsPanel"));
}

TEST_F(PlatformJumper,
       AReplayKeepsThePlatformsShowsTheOldScoresUntilTheFirstLandingAndIgnoresACountdownFinish) {
  online_match();
  play_starts();
  put_on(1, goal());
  ASSERT_TRUE(h.run_until([&] { return both_show_results(); }, 5.0));
  std::vector<float> speeds;
  // Platform n is stored at index n - 1, as numbering starts at 1 here.
  for (int n = 1; n <= goal(); ++n) speeds.push_back(pad(0, n).stats.Speed);
  // The friend's camera is up at the goal when its new character appears on the floor.
  platform::Transform& camera = platform::Camera::main(h.friend_device())->transform();
  // This is the camera's highest position, so the new character starts out of view and its label
  // has to be hidden before it is drawn.
  camera.set_position({camera.position().x, 15.88f, camera.position().z});
  ASSERT_TRUE(click(h.master(), "ReplayButton"));
  ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "ReplayRequestRecieved"); }, 5.0));
  ASSERT_TRUE(click(h.friend_device(), "AcceptButton"));
  ASSERT_TRUE(h.run_until(
      [&] {
        // Checked inside the wait so that the frames of the changeover are covered too, not just
        // the one where the countdown appears.
        labels_on_screen();
        return active(h.friend_device(), "CountDownTimerObject");
      },
      5.0));
  // The new match has started; the scores of the last one stay until each player lands.
  EXPECT_EQ(text(h.friend_device(), "Player_2_TimeText"), std::to_string(goal()));
  ASSERT_TRUE(
      h.run_until([&] { return mine(1) && mine(1)->IsGrounded && mine(0) && mine(0)->IsGrounded; }, 5.0));
  // A few frames for the landing to reach the score text.
  h.step(3);
  EXPECT_EQ(text(h.friend_device(), "Player_2_TimeText"), "0");
  // The camera eases back down during these frames, so the labels come into view again while they
  // are being checked.
  for (int frame = 0; frame < 60; ++frame) {
    h.step();
    labels_on_screen();
  }
  EXPECT_EQ(text(h.master(), "Player_2_TimeText"), "0");
  for (int n = 1; n <= goal(); ++n) {
    // PlatformsStarted stays true after the first match, so a replay does not call InitPlatforms
    // again and the speeds must be identical.
    EXPECT_EQ(pad(0, n).stats.Speed, speeds[static_cast<size_t>(n - 1)]) << "drawn once per scene";
    EXPECT_TRUE(pad(0, n).moving());
  }
  // On the goal during the new countdown: no result until the countdown is over.
  ASSERT_TRUE(active(h.master(), "CountDownTimerObject"));
  // GameEndedbool has been true since the last results and begin_play clears it only when the
  // countdown ends; until then GameEnded returns without sending anything.
  put_on(0, goal());
  h.run_for(0.5);
  EXPECT_FALSE(active(h.master(), "ResultsPanel"));
  play_starts();
  // The character has not moved or landed again, so the finish must be reported anew while it
  // rests there, not only on touching the goal.
  ASSERT_TRUE(h.run_until([&] { return both_show_results(); }, 3.0))
      << "still at rest on it once play begins";
  outcome_is(1);
  // The first match and one replay; a start message handled twice would give more.
  EXPECT_EQ(game(0).matches_begun(), 2);
  EXPECT_EQ(game(1).matches_begun(), 2);
}

TEST_F(PlatformJumper, TheFriendLeavingMidMatchWinsForTheStayerAndClearsTheField) {
  online_match();
  play_starts();
  ASSERT_TRUE(h.friend_device().subsystem<platform::NetworkService>()->leave_room());
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 5.0));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  // Lets the removal of the characters finish before the scene is searched.
  h.step(2);
  EXPECT_TRUE(h.master().scene()->find_components<JumperplayerInit>(true).empty());
  EXPECT_FALSE(active(h.master(), "Player_1_Name_Display"));
  EXPECT_FALSE(active(h.master(), "Player_2_Name_Display"));
  // Nobody is left to accept a replay, so none is offered.
  EXPECT_FALSE(active(h.master(), "ReplayButton"));
}

TEST_F(PlatformJumper, AMatchAfterAMatchLeavesNothingBehind) {
  online_match();
  // QB_LONG_PARTY_MATCHES=100 plays a long party by hand; CTest plays a few.
  const char* long_party = std::getenv("QB_LONG_PARTY_MATCHES");
  // Unset gives 3 matches. Text that is not a number reads as 0 and is raised to 1, so at least
  // one match is played.
  const int matches = long_party ? std::max(1, std::atoi(long_party)) : 3;
  std::size_t objects = 0, routines = 0, invokes = 0;
  for (int match = 0; match < matches; ++match) {
    SCOPED_TRACE("match " + std::to_string(match));
    play_starts();
    // Master and friend take turns at winning, so finishes from both sides are covered.
    put_on(match % 2, goal());
    ASSERT_TRUE(h.run_until([&] { return both_show_results(); }, 5.0));
    h.step(2);
    // The first match sets the baseline, so objects made once do not count as leaks. Later matches
    // are measured at the same point, two frames after the results, where one leftover per match
    // already fails in the second.
    if (match == 0) {
      objects = h.master().scene()->object_count();
      routines = h.master().scheduler().routine_count();
      invokes = h.master().scheduler().invoke_count();
    }
    EXPECT_EQ(h.master().scene()->object_count(), objects);
    EXPECT_EQ(h.master().scheduler().routine_count(), routines);
    EXPECT_EQ(h.master().scheduler().invoke_count(), invokes);
    EXPECT_EQ(h.relay().core().room_object_count(code), 0u);
    ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ReplayRequestRecieved"); }, 5.0));
    ASSERT_TRUE(click(h.master(), "AcceptButton"));
    // The next round calls play_starts and put_on straight away, and both rely on the new
    // characters being there.
    ASSERT_TRUE(h.run_until([&] { return mine(0) && mine(1) && theirs(0) && theirs(1); }, 10.0));
  }
}

}  // namespace
}  // namespace qb::games::platform_jumper
