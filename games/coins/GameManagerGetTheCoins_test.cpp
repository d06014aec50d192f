// Get the coins played through its scene: alone on one device, online on two.
#include "games/coins/GameManagerGetTheCoins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "games/coins/BallGetTheCoins.h"
#include "games/coins/Coin_GetTheCoins.h"
#include "games/coins/DiscGetthecoins.h"
#include "games/coins/Ground_GetTheCoins.h"
#include "games/coins/Scene.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics3d/SphereCollider.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::coins {
namespace {

using testing::active;
using testing::click;
using testing::text;

// The fixture opens the game's scene on the harness's devices before each test. Index 0 is the
// master and player 1, index 1 the friend and player 2; the tests of a match alone use only index
// 0.
struct Coins : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  Coins() {
    testing::open_game(h, kBuildIndex);
  }
  // Each accessor looks its component up again in the device's current scene, and this one
  // dereferences the result unchecked, so the game's scene must be open on that device.
  GameManagerGetTheCoins& game(int i) { return *h.device(i).scene()->find_component<GameManagerGetTheCoins>(); }
  DiscGetthecoins& disc(int i) { return *h.device(i).scene()->find_components<DiscGetthecoins>(true).front(); }
  std::vector<BallGetTheCoins*> balls(int i) { return h.device(i).scene()->find_components<BallGetTheCoins>(false); }
  platform::Input& input(int i) { return *h.device(i).subsystem<platform::Input>(); }
  // Drops device i's ball onto the ground as the physics would.
  void fall(int i) {
    // Calling the ground's trigger directly puts the fall at an exact moment, without tilting the
    // disc and waiting for the ball to roll off. ASSERT macros can only return from a void
    // function, hence the return type of both helpers.
    auto found = balls(i);
    ASSERT_FALSE(found.empty());
    auto* ground = h.device(i).scene()->find_component<Ground_GetTheCoins>();
    platform::Collision c;
    c.other = found.front()->game_object().ref();
    ground->on_trigger_enter(c);
  }
  void online_match() {
    ASSERT_FALSE(testing::make_party(h).empty());
    // Waits for both devices, because each runs its own clock and scores only while its own state
    // is Playing.
    ASSERT_TRUE(h.run_until([&] { return game(0).State == GameState::Playing && game(1).State == GameState::Playing; },
                            30.0));
  }
};

TEST_F(Coins, AloneAThirtySecondMatchEndsWithTheScoreAndTheBestScore) {
  auto& d = h.master();
  ASSERT_TRUE(click(d, "PlayButton"));
  EXPECT_EQ(d.settings().get_string("GameMode"), "SP");
  EXPECT_EQ(text(d, "GameTime"), "30");
  EXPECT_EQ(balls(0).size(), 1u);
  // Slightly more than a second, so the first tick has surely happened and the second has not: 30
  // becomes 29.
  h.run_for(1.05);
  EXPECT_EQ(text(d, "GameTime"), "29");
  game(0).CoinCollected();
  game(0).CoinCollected();
  // Brings the total to 30.05 s, just past the end of the 30-second clock.
  h.run_for(29.0);
  EXPECT_EQ(game(0).State, GameState::Finish);
  EXPECT_TRUE(active(d, "ResultsPanel"));
  EXPECT_TRUE(active(d, "YouWinPanel")) << "a first score above 0 is a new best";
  EXPECT_EQ(text(d, "ResultsText"), "Your Score Is 2\nNew best score!");
  EXPECT_EQ(d.settings().get_int(GameManagerGetTheCoins::kBestScoreKey), 2);
  EXPECT_TRUE(balls(0).empty()) << "the ball goes at the results: it can cost nothing more";

  // A replay starts exactly one new match: one ball, one clock, a level disc.
  disc(0).RotX = 10.0f;
  // The tilt of 10 degrees set above is there to be undone: without a reset the next match would
  // start on a sloping disc.
  ASSERT_TRUE(click(d, "ReplayButton"));
  h.step();
  EXPECT_EQ(balls(0).size(), 1u);
  EXPECT_EQ(disc(0).RotX, 0.0f);
  EXPECT_FALSE(active(d, "ResultsPanel"));
  // Nobody collects a coin this time, and the ball stays on the level disc, so the match ends at
  // 0. That does not beat the stored 2, so the best score stays and the win panel stays hidden.
  h.run_for(30.1);
  EXPECT_EQ(text(d, "ResultsText"), "Your Score Is 0\nBest score 2");
  EXPECT_FALSE(active(d, "YouWinPanel"));
}

TEST_F(Coins, TheStickTiltsTheDiscUpToItsLimitsAndReleasingKeepsTheTilt) {
  click(h.master(), "PlayButton");
  struct Case {
    platform::Vec2 stick;
    float seconds;
    float rot_x, rot_z;  // degrees, accumulated from the previous case
  };
  const DiscGetthecoins& dc = disc(0);
  // Read from the disc itself, so the expected angles follow its setting: 0.2 s of full stick
  // should turn it by 0.2 * rate degrees.
  const float rate = dc.Rotatiospeed;
  // The order matters, since the tilt is carried over. The third row pushes the stick down for 0.1
  // s and changes RotZ alone, so RotX still holds the first row's 0.2 * rate. The 5 s rows rely on
  // the rate being high enough to reach a limit from wherever the disc stands.
  const Case cases[] = {
      {{1.0f, 0.0f}, 0.2f, 0.2f * rate, 0.0f},       // right: roll toward +x
      {{0.0f, 0.0f}, 1.0f, 0.2f * rate, 0.0f},       // released: stays tilted
      {{0.0f, -1.0f}, 0.1f, 0.2f * rate, -0.1f * rate},
      {{1.0f, 1.0f}, 5.0f, dc.MaxRot_X, dc.MaxRot_Z},  // held: to the limits and no further
      {{-1.0f, -1.0f}, 5.0f, dc.MinRot_X, dc.MinRot_z},
  };
  for (const Case& c : cases) {
    input(0).set_joystick(DiscGetthecoins::kJoystickName, c.stick, c.seconds);
    h.run_for(c.seconds);
    input(0).clear_joystick(DiscGetthecoins::kJoystickName);
    // The tolerance is the turn made in 0.05 s, plus a hundredth of a degree, because the stick
    // acts in whole steps and may be held slightly longer or shorter than asked.
    EXPECT_NEAR(dc.RotX, c.rot_x, 0.05f * rate + 0.01f) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(dc.RotZ, c.rot_z, 0.05f * rate + 0.01f) << c.stick.x << "," << c.stick.y;
    // Leaning toward +x is a turn about the z axis, and a negative one lowers the +x edge. That is
    // why RotX ends up negated in z and RotZ in x.
    EXPECT_FLOAT_EQ(dc.TemRot.x, dc.RotZ);
    EXPECT_FLOAT_EQ(dc.TemRot.z, -dc.RotX);
  }
}

TEST_F(Coins, ABallRollsOffATiltedEdgeCostsAPointAndComesBackAfterTwoSeconds) {
  auto& d = h.master();
  click(d, "PlayButton");
  h.run_for(1.0);  // settled on the disc
  ASSERT_EQ(balls(0).size(), 1u);
  const float rest_y = balls(0).front()->transform().position().y;
  EXPECT_GT(rest_y, 0.0f) << "the ball rests on the disc";
  input(0).set_joystick(DiscGetthecoins::kJoystickName, {1.0f, 0.0f});
  // No duration is given for the stick, so it stays held to the right until the fall has cost its
  // point.
  ASSERT_TRUE(h.run_until([&] { return game(0).Player_1_Score == -1; }, 10.0)) << "the ball never fell";
  input(0).clear_joystick(DiscGetthecoins::kJoystickName);
  // Despite its name, this label shows player 1's score.
  EXPECT_EQ(text(d, "Player_1_TimeText"), "-1");
  EXPECT_TRUE(balls(0).empty());
  // Together with the next run this brackets the respawn delay of 2 s: still no ball at 1.9 s, one
  // ball at 2.1 s.
  h.run_for(1.9);
  EXPECT_TRUE(balls(0).empty());
  h.run_for(0.2);
  ASSERT_EQ(balls(0).size(), 1u) << "a new ball 2 s after the fall";
  EXPECT_LT(std::abs(balls(0).front()->transform().position().x), 0.5f) << "at the spawn point";
}

TEST_F(Coins, ACoinCountsOnceAndComesBackAfterThreeToSevenSeconds) {
  click(h.master(), "PlayButton");
  auto* coin = h.master().scene()->find_component<Coin_GetTheCoins>();
  ASSERT_NE(coin, nullptr);
  auto* ball = balls(0).front();
  platform::Collision touch;
  touch.other = coin->game_object().ref();
  // The same coin is touched twice without a step in between, so the second touch must be refused
  // by the coin's or the ball's own state and not by elapsed time.
  ball->on_trigger_enter(touch);
  ball->on_trigger_enter(touch);
  EXPECT_EQ(game(0).Player_1_Score, 1);
  EXPECT_FALSE(coin->collectable());
  // Just under the shortest return time of 3 s. The next run brings the total to 7.1 s, just over
  // the longest, so the test holds whatever delay was drawn.
  h.run_for(2.9);
  EXPECT_FALSE(coin->collectable());
  h.run_for(4.2);
  EXPECT_TRUE(coin->collectable());
}

// A coin taken in the last seconds would come back after the match: its return ends with the
// match, so the next match puts it back on the disc itself.
TEST_F(Coins, ACoinTakenJustBeforeTheEndIsBackForTheNextMatch) {
  ASSERT_TRUE(click(h.master(), "PlayButton"));
  // Leaves about one second on the clock, less than the shortest return time of 3 s, so the coin
  // is certain to be away when the match ends.
  h.run_for(29.0);
  auto* coin = h.master().scene()->find_component<Coin_GetTheCoins>();
  ASSERT_NE(coin, nullptr);
  platform::Collision touch;
  touch.other = coin->game_object().ref();
  balls(0).front()->on_trigger_enter(touch);
  ASSERT_FALSE(coin->collectable());
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel"); }, 2.0));
  ASSERT_TRUE(click(h.master(), "ReplayButton"));
  h.step();
  EXPECT_TRUE(coin->collectable());
  // Eight seconds outlast the longest return time of 7 s, so a return left over from the first
  // match would have run by now; the coin must still be there.
  h.run_for(8.0);
  EXPECT_TRUE(coin->collectable());
}

TEST_F(Coins, ABallWithTwoCollidersFallsOnceAndOneNewBallFollows) {
  click(h.master(), "PlayButton");
  auto* ball = balls(0).front();
  auto& second = ball->game_object().add_component<platform::SphereCollider>();
  (void)second;
  // This stands for the first collider's enter. Counted twice, the fall would leave a score of -2
  // and bring two new balls.
  fall(0);
  auto* ground = h.master().scene()->find_component<Ground_GetTheCoins>();
  platform::Collision again;
  again.other = ball->game_object().ref();
  ground->on_trigger_enter(again);  // the second collider's enter, same step
  h.run_for(2.1);
  EXPECT_EQ(game(0).Player_1_Score, -1);
  EXPECT_EQ(balls(0).size(), 1u);
}

TEST_F(Coins, OnlineBothDevicesShowTheMastersFinalScoresEvenWhenABallFallsInTheLastSecond) {
  online_match();
  EXPECT_EQ(text(h.master(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(h.friend_device(), "Player_2_NameText"), "Bob");
  game(0).CoinCollected();
  game(1).CoinCollected();
  game(1).CoinCollected();
  h.run_for(29.5);
  // The fall has to come while the friend's clock still runs, or it would not count and the
  // expected draw would become 1 to 2.
  ASSERT_EQ(game(1).State, GameState::Playing);
  fall(1);  // the friend's ball drops just before the friend's clock runs out
  // The remaining half second, the friend's finish message and the master's verdict all have to
  // fit in here; even the full 2 s grace time would.
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); },
                          5.0));
  for (int i = 0; i < 2; ++i) {
    // The master has one coin. The friend has two coins less one fall, which makes it 1 to 1 and a
    // draw.
    EXPECT_EQ(game(i).Player_1_Score, 1) << i;
    EXPECT_EQ(game(i).Player_2_Score, 1) << i << ": the friend's late fall counts on both";
    EXPECT_EQ(text(h.device(i), "ResultsText"), "Ann Score is 1\nBob Score is 1");
    EXPECT_TRUE(active(h.device(i), "DrawPanel")) << i;
  }
  // After the verdict nothing changes the shown scores.
  game(1).AddScoreMP(2, 5);
  // Leaves ample time for the late five points to reach the master if they were going to be shown.
  h.run_for(3.0);
  EXPECT_EQ(text(h.master(), "Player_2_TimeText"), "1");
  EXPECT_EQ(game(0).Player_2_Score, 1);
}

TEST_F(Coins, OnlineOneResultPerMatchAndOnlyTheMastersVerdictCounts) {
  online_match();
  game(0).CoinCollected();
  // The friend claims a verdict of its own: refused on both devices.
  h.friend_device().scene()->find_component<GameManagerGetTheCoins>()->game_object()
      .get_component<platform::NetworkView>()->rpc("GameOver", platform::RpcTarget::All, 0, 9);
  // Time for the claim to arrive on both devices. Had it been accepted, the results would already
  // be open with player 2 winning 9 to 0.
  h.run_for(0.5);
  EXPECT_FALSE(active(h.master(), "ResultsPanel"));
  EXPECT_FALSE(active(h.friend_device(), "ResultsPanel"));
  ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "ResultsPanel"); }, 35.0));
  // The real verdict is 1 to 0 for the master, so the two devices show opposite panels.
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_TRUE(active(h.friend_device(), "YoulosePanel"));
  // A second verdict of the same match shows nothing new.
  h.master().scene()->find_component<GameManagerGetTheCoins>()->game_object()
      .get_component<platform::NetworkView>()->rpc("GameOver", platform::RpcTarget::All, 0, 9);
  // This claim comes from the master itself, so its sender is no reason to refuse it; it must be
  // ignored because the match already has its verdict.
  h.run_for(0.5);
  EXPECT_TRUE(active(h.friend_device(), "YoulosePanel"));
  EXPECT_FALSE(active(h.friend_device(), "YouWinPanel"));
  EXPECT_EQ(game(1).Player_2_Score, 0);
}

TEST_F(Coins, OnlineTheStayerPlaysOnAndGetsAResultWhenTheFriendLeaves) {
  online_match();
  game(0).CoinCollected();
  h.run_for(10.0);
  h.friend_device().subsystem<platform::NetworkService>()->disconnect();
  h.run_for(1.0);
  EXPECT_EQ(game(0).State, GameState::Playing) << "nothing ends the master's match early";
  // About 19 s of the clock remain after the 10 s played and the 1 s since the friend left, so 25
  // s would cover even the full grace time.
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel"); }, 25.0))
      << "the master judges alone at its own clock's end";
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
}

TEST_F(Coins, OnlineTheFriendLeftAloneJudgesItselfAtItsOwnClocksEnd) {
  online_match();
  game(1).CoinCollected();
  h.run_for(5.0);
  h.master().subsystem<platform::NetworkService>()->disconnect();
  h.run_for(1.0);
  EXPECT_EQ(game(1).State, GameState::Playing);
  auto* fn = h.friend_device().subsystem<platform::NetworkService>();
  // The friend stays in the room as its only player, which lets it take over the judging when its
  // clock ends.
  EXPECT_TRUE(fn->in_room());
  EXPECT_EQ(fn->room_player_count(), 1);
  ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "ResultsPanel"); }, 30.0));
  EXPECT_TRUE(active(h.friend_device(), "YouWinPanel"));
  // Ann's name and her score of 0 are still part of the result although she has left.
  EXPECT_EQ(text(h.friend_device(), "ResultsText"), "Ann Score is 0\nBob Score is 1");
}

TEST_F(Coins, OnlineAReplayStartsOneMatchOnEachDeviceAndNothingPilesUp) {
  online_match();
  std::size_t objects_after_first = 0;
  // QB_LONG_PARTY_MATCHES=100 plays a long party by hand; CTest plays a few.
  const char* long_party = std::getenv("QB_LONG_PARTY_MATCHES");
  // Text that is not a number reads as 0 and is raised to 1, so at least one match is always
  // played; with the variable unset it is 4.
  const int matches = long_party ? std::max(1, std::atoi(long_party)) : 4;
  for (int match = 0; match < matches; ++match) {
    ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "ResultsPanel"); }, 40.0)) << match;
    // Counted while the results are open, when the ball is gone. Later matches are compared at the
    // same point, so a single object left behind by a replay shows up as a difference.
    if (match == 0) objects_after_first = h.master().scene()->object_count();
    EXPECT_EQ(h.master().scene()->object_count(), objects_after_first) << match;
    // Either player may ask for a replay; here the friend asks and the master has to accept before
    // a new match starts.
    ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ReplayRequestRecieved"); }, 5.0));
    ASSERT_TRUE(click(h.master(), "AcceptButton"));
    ASSERT_TRUE(h.run_until([&] { return game(0).State == GameState::Playing && game(1).State == GameState::Playing; },
                            5.0));
    // Exactly one ball on each device shows that the replay was started once and not once per
    // message or button.
    EXPECT_EQ(balls(0).size(), 1u);
    EXPECT_EQ(balls(1).size(), 1u);
  }
}

}  // namespace
}  // namespace qb::games::coins
