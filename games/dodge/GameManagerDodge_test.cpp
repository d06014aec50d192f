// Dodge played through its scene on two devices and the in-process relay.
#include "games/dodge/GameManagerDodge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/dodge/BallSpawner.h"
#include "games/dodge/Ball_Dodge.h"
#include "games/dodge/Player_Dodge.h"
#include "games/dodge/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::dodge {
namespace {

using testing::active;
using testing::text;

// Device 0 is the master and plays player 1; device 1 is the friend and plays player 2. A player
// number is therefore the device index plus one, which the tests rely on when they pick a
// character.
struct Dodge : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  Dodge() {
    testing::open_game(h, kBuildIndex);
  }
  GameManagerDodge& game(int i) { return *h.device(i).scene()->find_component<GameManagerDodge>(); }
  // Device i's own character, or null.
  Player_Dodge* mine(int i) {
    for (Player_Dodge* p : h.device(i).scene()->find_components<Player_Dodge>()) {
      if (p->is_mine()) return p;
    }
    return nullptr;
  }
  // The character of player `number` as device i sees it.
  Player_Dodge* character(int i, int number) {
    // PlayerID is set by the registerPlayer_Dodge RPC, so this can stay null for a while after the
    // character itself has appeared.
    for (Player_Dodge* p : h.device(i).scene()->find_components<Player_Dodge>()) {
      if (p->PlayerID == number) return p;
    }
    return nullptr;
  }
  // The master's spawner object is active only while balls are dropping, and the search here finds
  // it only then.
  bool dropping() { return h.device(0).scene()->find_component<BallSpawner>() != nullptr; }
  // Both devices in a party, the party countdown run, the balls falling.
  void online_match() {
    ASSERT_FALSE(testing::make_party(h).empty());
    // Waiting for the opposite player's character on each side proves that both registrations have
    // crossed the relay, so character() can be used without a null check.
    ASSERT_TRUE(h.run_until([&] { return dropping() && character(0, 2) && character(1, 1); }, 40.0));
  }
  // Compares the stored scores and the drawn text on both devices, so a score that changed without
  // a redraw fails too.
  void scores_are(int p1, int p2) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(game(i).Player_1Score, p1) << "device " << i;
      EXPECT_EQ(game(i).Player_2Score, p2) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), std::to_string(p1)) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), std::to_string(p2)) << "device " << i;
    }
  }
  // Every ball in flight goes, on both devices.
  void clear_balls() {
    // Each device simulates its own copy of a ball, so both copies have to be destroyed.
    for (int i = 0; i < 2; ++i) {
      for (Ball_Dodge* b : h.device(i).scene()->find_components<Ball_Dodge>())
        h.device(i).destroy(b->game_object());
    }
  }
};

TEST_F(Dodge, AMatchDropsExactlyGameTimeBallsCountsDownAndEndsWithTheSameScoresOnBoth) {
  online_match();
  EXPECT_EQ(text(h.master(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(h.friend_device(), "Player_2_NameText"), "Bob");
  // The distinct clock texts on the friend's device, in order. That device doesn't run the clock,
  // so what is collected here came by RPC.
  std::vector<std::string> clock;
  ASSERT_TRUE(h.run_until(
      [&] {
        const std::string t = text(h.friend_device(), "GameTimeText");
        // Polled far more often than once a second, so repeats are dropped and only changes are
        // kept.
        if (clock.empty() || clock.back() != t) clock.push_back(t);
        return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel");
      },
      40.0));
  EXPECT_EQ(game(0).balls_dropped(), 30);
  std::vector<std::string> expected;
  // The first tick is sent after the first one-second wait, so the sequence begins at 29 and not
  // at 30.
  for (int s = 29; s >= 0; --s) expected.push_back(std::to_string(s));
  ASSERT_FALSE(clock.empty());
  // The first poll can come before the first tick and still see the starting text.
  if (clock.front() == "30") clock.erase(clock.begin());
  EXPECT_EQ(clock, expected);
  // Drop points are random, so the totals can't be known in advance; the master's scores serve as
  // the yardstick for the friend's.
  scores_are(game(0).Player_1Score, game(0).Player_2Score);
  EXPECT_TRUE(h.master().scene()->find_components<Player_Dodge>(true).empty())
      << "characters go at the results";
  EXPECT_TRUE(active(h.master(), "ReplayRequestButton") || active(h.master(), "ReplayButton"));
}

TEST_F(Dodge, StrikesAndGroundContactsMoveBothScoresByTheTable) {
  online_match();
  // The strike rows come from RPCs that both devices pass on. For player 1, one direct point and
  // two relayed ones give player 2 +3, and two relayed deductions give -2; player 2's strike has
  // no direct point, hence +2 and -2.
  const struct {
    const char* event;
    int device;  // whose character is struck; -1: a ball reaches the ground on the master's copy
    int p1, p2;
  } cases[] = {{"player 1 struck", 0, -2, 3}, {"player 2 struck", 1, 2, -2}, {"ground", -1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Balls still in flight could land during the short wait below and add points of their own.
    clear_balls();
    // Written straight into both copies, without an RPC; the texts catch up when the case's own
    // score calls redraw them.
    game(0).Player_1Score = game(0).Player_2Score = game(1).Player_1Score = game(1).Player_2Score = 0;
    if (c.device >= 0) {
      // Struck on the owner's device, the one place where GetHit counts.
      mine(c.device)->GetHit();
      // The other device's copy of that character does nothing when struck.
      character(1 - c.device, c.device + 1)->GetHit();
    } else {
      // Stands in for the contact itself: the master makes this one call when a ball meets the
      // ground.
      game(0).AddPlayerScore(0);
    }
    // Gives the calls time to cross the relay twice, since a strike's character RPCs send further
    // score RPCs when they arrive.
    h.run_for(0.3);
    scores_are(c.p1, c.p2);
  }
}

TEST_F(Dodge, EqualScoresAtTheEndAreADrawOnBoth) {
  online_match();
  // Hiding the spawner ends its routine, so neither new balls nor its own GameEnded can interfere
  // with the call below.
  h.master().scene()->find("BallSpawner")->set_active(false);
  clear_balls();
  // Set on the master only. The friend can show -4 afterwards only if the announcement carries the
  // master's scores.
  game(0).Player_1Score = game(0).Player_2Score = -4;  // scores may go below zero
  game(0).GameEnded();
  h.run_for(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(active(h.device(i), "DrawPanel")) << "device " << i;
    EXPECT_FALSE(active(h.device(i), "YouWinPanel")) << "device " << i;
    EXPECT_EQ(text(h.device(i), "ResultsText"), "Ann  -4\nBob  -4") << "device " << i;
  }
  scores_are(-4, -4);
}

TEST_F(Dodge, EveryBallStrikesSomeoneAndBothDevicesEndWithTheSameScores) {
  ASSERT_FALSE(testing::make_party(h).empty());
  // Waits for the characters but not for the balls: they appear before the in-game countdown,
  // which leaves time to move the drop points before the first ball.
  ASSERT_TRUE(h.run_until([&] { return mine(0) && mine(1); }, 40.0));
  // Drop points right over the two characters, who stand still: each ball strikes one of them.
  auto& spawner = *h.master().scene()->find("BallSpawner")->get_component<BallSpawner>();
  spawner.Spawnpoints.clear();
  for (Player_Dodge* p : {mine(0), mine(1)}) {
    platform::GameObject& point = h.master().scene()->create_object("Over");
    // Same x as the character and well above it, so a ball falling straight down can't miss.
    point.transform().set_position({p->transform().position().x, 4.5f, 0.0f});
    spawner.Spawnpoints.push_back(point.ref());
  }
  ASSERT_TRUE(h.run_until(
      [&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); }, 45.0));
  EXPECT_EQ(game(0).balls_dropped(), 30);
  const int p1 = game(0).Player_1Score;
  const int p2 = game(0).Player_2Score;
  scores_are(p1, p2);
  // k1 strikes on player 1 and k2 on player 2, no ground contact: p1 = 2 k2 - 2 k1, p2 = 3 k1 - 2 k2.
  const int k1 = p1 + p2;
  // Adding the two formulas leaves p1 + p2 = k1. With 12 strikes on player 1 and 18 on player 2,
  // p1 = 36 - 24 = 12 and p2 = 36 - 36 = 0, and the sum is 12 again.
  const int k2 = 30 - k1;
  EXPECT_GT(k1, 0);
  EXPECT_GT(k2, 0);
  // This also catches a missed character: a single ball on the ground among the thirty would put
  // the two sides 7 apart.
  EXPECT_EQ(p1, 2 * k2 - 2 * k1);
  EXPECT_EQ(p2, 3 * k1 - 2 * k2);
}

TEST_F(Dodge, MovementStopsAtTheLimitsCheckedBeforeTheStep) {
  online_match();
  Player_Dodge& p = *mine(0);
  // The distance covered in one update of a thirtieth of a second.
  const float step = p.MovementSpeed / 30.0f;
  const struct {
    float start;
    float dir;
    float expected;
  } cases[] = {{p.MinX, -1.0f, p.MinX},                         // exactly at MinX: no step left
               {p.MaxX, 1.0f, p.MaxX},                          // exactly at MaxX: no step right
               {p.MinX + 0.01f, -1.0f, p.MinX + 0.01f - step},  // one step past MinX, then stops
               {p.MaxX - 0.01f, 1.0f, p.MaxX - 0.01f + step}};
  for (const auto& c : cases) {
    p.transform().set_position({c.start, p.transform().position().y, 0.0f});
    p.MoveDir = c.dir;
    // Half a second is about fifteen updates, so a limit that failed to hold would show as many
    // steps instead of none or one.
    h.run_for(0.5);
    EXPECT_NEAR(p.transform().position().x, c.expected, 1e-3f) << c.start << " " << c.dir;
  }
  p.Stop();
}

TEST_F(Dodge, TheArrowKeysAndTheHoldButtonsMoveOnlyTheOwnCharacter) {
  online_match();
  const float x0 = mine(1)->transform().position().x;
  // Player 1's character as the friend sees it; the friend's keys must not move it.
  const float other0 = character(1, 1)->transform().position().x;
  h.friend_device().subsystem<platform::Input>()->press_key("right");
  h.run_for(0.2);
  h.friend_device().subsystem<platform::Input>()->release_key("right");
  // One more update, in which the release is read and the character stops.
  h.step();
  EXPECT_GT(mine(1)->transform().position().x, x0);
  EXPECT_FLOAT_EQ(character(1, 1)->transform().position().x, other0);
  EXPECT_EQ(mine(1)->MoveDir, 0.0f) << "released: stops";
}

TEST_F(Dodge, WhenTheOtherPlayerLeavesTheStayerWinsAndTheMatchEndsOnce) {
  online_match();
  // Lets some balls fall first, so the leave interrupts a drop routine that is well under way.
  h.run_for(3.0);
  h.friend_device().subsystem<platform::NetworkService>()->leave_room(false);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 5.0));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  EXPECT_FALSE(dropping()) << "the drop routine stops";
  // The characters are looked for one update later, once their removal has taken effect.
  h.step();
  EXPECT_TRUE(h.master().scene()->find_components<Player_Dodge>(true).empty()) << "the characters go";
  EXPECT_FALSE(active(h.master(), "Player_1_Name_Display"));
  const int dropped = game(0).balls_dropped();
  // Longer than the 32 seconds a full match takes from its first ball, so a routine that survived
  // the leave would have dropped balls and announced a result by now.
  h.run_for(35.0);
  EXPECT_EQ(game(0).balls_dropped(), dropped);
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_FALSE(active(h.master(), "YoulosePanel"));
  EXPECT_FALSE(active(h.master(), "DrawPanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.") << "no second announcement";
}

TEST_F(Dodge, BadValuesFromTheOtherDeviceChangeNoScore) {
  online_match();
  clear_balls();
  game(0).Player_1Score = game(0).Player_2Score = game(1).Player_1Score = game(1).Player_2Score = 0;
  auto* v = game(1).game_object().get_component<platform::NetworkView>();
  // Selector 7 changes no score but still redraws, which brings the texts to the zeros that
  // scores_are expects.
  v->rpc("AddScoreRPC", platform::RpcTarget::All, 7);
  v->rpc("SocreonbithSides", platform::RpcTarget::All, -3);
  // A character's RPCs from a device that does not own it.
  auto* theirs = character(1, 1)->game_object().get_component<platform::NetworkView>();
  // Sent by the friend on player 1's character, which the master owns. The numbers are valid, so
  // only the owner check can stop these three.
  theirs->rpc("decreaseScore", platform::RpcTarget::All, 1);
  theirs->rpc("AddPointToToherPlayer", platform::RpcTarget::All, 2);
  theirs->rpc("registerPlayer_Dodge", platform::RpcTarget::All, 2);
  // The reverse case: the sender owns this character, so the owner check passes and the number 9
  // has to be refused.
  mine(1)->game_object().get_component<platform::NetworkView>()->rpc("decreaseScore",
                                                                     platform::RpcTarget::All, 9);
  h.run_for(0.3);
  scores_are(0, 0);
  // The forged registration as player 2 must not have renumbered the character.
  EXPECT_EQ(character(0, 1)->PlayerID, 1);
}

TEST_F(Dodge, AReplayClearsTheCharactersAndScoresAndTheRelayKeepsNoObjectsOfPastMatches) {
  online_match();
  const std::string room = h.master().subsystem<platform::NetworkService>()->room_name();
  // Several rounds, because objects left behind by one match would pile up in the next.
  for (int match = 0; match < 3; ++match) {
    ASSERT_TRUE(h.run_until(
        [&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); },
        40.0));
    h.run_for(3.0);  // the last pieces shrink away
    // Counts what the relay would still hold for the room; a ball or character destroyed only
    // locally would show up here.
    EXPECT_EQ(h.relay().core().room_object_count(room), 0u) << "match " << match;
    // The friend asks and the master accepts, so the request crosses the relay before StartGameRPC
    // goes out.
    ASSERT_TRUE(testing::click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "AcceptButton"); }, 5.0));
    ASSERT_TRUE(testing::click(h.master(), "AcceptButton"));
    ASSERT_TRUE(h.run_until(
        [&] {
          return active(h.master(), "CountDownTimerObject") &&
                 active(h.friend_device(), "CountDownTimerObject");
        },
        5.0));
    // The countdown is still running, so no ball can have scored yet and both scores must read
    // zero.
    h.run_for(0.5);
    scores_are(0, 0);
    // Exactly two characters: a third would be a leftover from the match before.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(h.device(i).scene()->find_components<Player_Dodge>().size(), 2u) << "device " << i;
  }
}

}  // namespace
}  // namespace qb::games::dodge
