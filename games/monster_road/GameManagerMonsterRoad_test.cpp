// Monster road played through its scene on two devices.
#include "games/monster_road/GameManagerMonsterRoad.h"

#include <gtest/gtest.h>

#include <string>

#include "games/monster_road/Ball_MonsterRoad.h"
#include "games/monster_road/BallsSpawner_MonsterRoad.h"
#include "games/monster_road/PlayerMonsterRoad.h"
#include "games/monster_road/Scene.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "relay/core/RelayCore.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::monster_road {
namespace {

using testing::active;
using testing::click;
using testing::text;

struct MonsterRoad : ::testing::Test {
  testing::Harness h;
  std::string code;
  explicit MonsterRoad(float frame_seconds = 1.0f / 30.0f) : h(testing::game_options(register_scene, frame_seconds)) {
    testing::open_game(h, kBuildIndex);
  }
  GameManagerMonsterRoad& game(int i) { return *h.device(i).scene()->find_component<GameManagerMonsterRoad>(); }
  BallsSpawner_MonsterRoad& spawner(int i) { return *h.device(i).scene()->find_component<BallsSpawner_MonsterRoad>(); }
  std::vector<Ball_MonsterRoad*> balls(int i) { return h.device(i).scene()->find_components<Ball_MonsterRoad>(); }
  platform::Input& input(int i) { return *h.device(i).subsystem<platform::Input>(); }
  // Device i's copy of player n's monster.
  PlayerMonsterRoad* monster(int i, int n) {
    for (PlayerMonsterRoad* p : h.device(i).scene()->find_components<PlayerMonsterRoad>()) {
      const bool mine = p->is_mine();
      const bool master_device = i == 0;
      if ((n == 1) == (mine == master_device)) return p;
    }
    return nullptr;
  }
  bool playing() { return game(0).scoring_open() && game(1).scoring_open(); }
  // A party and its first match up to the end of the countdown; `waves` false keeps the road clear.
  void start_match(bool waves = true) {
    code = testing::make_party(h);
    ASSERT_FALSE(code.empty());
    if (!waves) spawner(0).Positions.clear();
    ASSERT_TRUE(h.run_until([&] { return playing(); }, 40.0));
    ASSERT_TRUE(h.run_until([&] { return monster(0, 1) && monster(0, 2) && monster(1, 1) && monster(1, 2) &&
                                         monster(0, 2)->currentPosition != 0 && monster(1, 1)->currentPosition != 0; }));
  }
  void press(int i, const char* key) {
    input(i).press_key(key);
    h.step();
    input(i).release_key(key);
    h.step();
  }
  // A ball of that colour put on device i just in front of player n's monster, rolling at it.
  Ball_MonsterRoad& roll_at(int i, int n, const char* ball) {
    const platform::Vec3 at = monster(i, n)->transform().position();
    platform::GameObject* o = h.device(i).instantiate(ball, {at.x, 0.42f, at.z + 3.0f});
    EXPECT_NE(o, nullptr);
    return *o->get_component<Ball_MonsterRoad>();
  }
  int score(int i, int n) { return n == 1 ? game(i).Player_1Score : game(i).Player_2Score; }
};

TEST_F(MonsterRoad, EachPlayerStartsInItsLaneWithItsColoursOnBothDevices) {
  start_match(false);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(monster(i, 1)->currentPosition, 2);
    EXPECT_EQ(monster(i, 2)->currentPosition, 3);
    const int c1 = monster(i, 1)->CurrentColor;
    const int c2 = monster(i, 2)->CurrentColor;
    EXPECT_TRUE(c1 == kRed || c1 == kGreen) << c1;
    EXPECT_TRUE(c2 == kPurple || c2 == kYellow) << c2;
    EXPECT_EQ(c1, monster(1 - i, 1)->CurrentColor) << "both devices show the same colours";
    EXPECT_EQ(text(h.device(i), "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(h.device(i), "Player_2_NameText"), "Bob");
    EXPECT_TRUE(active(h.device(i), "SwipeController"));
  }
}

TEST_F(MonsterRoad, LaneInputsMoveOneLaneAndEndExactlyOnALane) {
  start_match(false);
  struct Case {
    int device;
    const char* keys;  // a: left, d: right, pressed one after the other
    int lane;          // where the monster ends, on both devices
  };
  const Case cases[] = {
      {0, "a", 1},     // lane 2 to 1
      {0, "a", 1},     // left of lane 1: nothing
      {0, "dddd", 4},  // across, and right of lane 4: nothing
      {1, "a", 2},     // the friend's monster, from lane 3
      {1, "dad", 3},   // retargeted while moving
  };
  for (const Case& c : cases) {
    for (const char* k = c.keys; *k; ++k) press(c.device, *k == 'a' ? "a" : "d");
    h.run_for(1.5);
    const int n = c.device + 1;
    for (int i = 0; i < 2; ++i) {
      PlayerMonsterRoad* m = monster(i, n);
      EXPECT_EQ(m->currentPosition, c.lane) << c.keys << " on device " << i;
      EXPECT_FALSE(m->moving());
      EXPECT_EQ(m->transform().position().x, m->X_positions[static_cast<size_t>(c.lane - 1)]) << c.keys;
    }
  }
}

TEST_F(MonsterRoad, ARollingBallMeetsTheMonsterThroughItsTriggerAndItsOwnerScoresIt) {
  start_match(false);
  const int own = monster(1, 2)->CurrentColor;
  const char* own_ball = own == kPurple ? "Ball_Purple" : "Ball_Yellow";
  // The friend's own colour rolled at its monster on the friend's device: +2 on both devices.
  Ball_MonsterRoad& b = roll_at(1, 2, own_ball);
  const float start_z = b.transform().position().z;
  h.run_for(0.1);
  ASSERT_TRUE(b.caught() || b.transform().position().z < start_z) << "the kinematic body moves the ball";
  h.run_for(1.0);
  EXPECT_EQ(score(0, 2), 2);
  EXPECT_EQ(score(1, 2), 2);
  EXPECT_EQ(text(h.master(), "Player_2_TimeText"), "2");
  // Another colour: -1. The same catch on the non-owner's copy counts nothing more.
  roll_at(1, 2, "Ball_Red");
  roll_at(0, 2, "Ball_Red");
  h.run_for(1.0);
  EXPECT_EQ(score(0, 2), 1);
  EXPECT_EQ(score(1, 2), 1);
  EXPECT_EQ(score(0, 1), 0);
  // Scores go below zero.
  for (int k = 0; k < 3; ++k) {
    roll_at(0, 1, monster(0, 1)->CurrentColor == kRed ? "Ball_Green" : "Ball_Red");
    h.run_for(0.8);
  }
  EXPECT_EQ(score(1, 1), -3);
  EXPECT_EQ(text(h.friend_device(), "Player_1_TimeText"), "-3");
}

TEST_F(MonsterRoad, ScoreMessagesThatNoOwnerCouldSendAreIgnored) {
  start_match(false);
  struct Case {
    int from;  // device that sends
    int player, change;
  };
  const Case cases[] = {
      {1, 1, 2},   // the friend scoring for the master's monster
      {0, 2, -1},  // and the other way
      {1, 2, 5},   // no such change
      {1, 3, 2},   // no such player
      {0, 0, -1},
  };
  for (const Case& c : cases) {
    game(c.from).SendScore(c.player, c.change);
    h.run_for(0.3);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(score(i, 1), 0) << c.from << ": " << c.player << " " << c.change;
      EXPECT_EQ(score(i, 2), 0) << c.from << ": " << c.player << " " << c.change;
    }
  }
}

TEST_F(MonsterRoad, TheRoadSpeedsUpToTwentyAndNoFurther) {
  start_match(false);
  EXPECT_NEAR(game(0).MonsterRoadSpeed, 10.0f, 0.1f);
  h.run_for(10.0);
  EXPECT_NEAR(game(1).MonsterRoadSpeed, 15.0f, 0.1f);
  h.run_for(12.0);
  EXPECT_EQ(game(0).MonsterRoadSpeed, 20.0f);
  EXPECT_EQ(game(1).MonsterRoadSpeed, 20.0f);
}

TEST_F(MonsterRoad, TheMasterSettlesTheResultWithItsScoresEvenWithACatchInFlight) {
  start_match(false);
  h.relay().set_delay(0.25);
  roll_at(0, 1, monster(0, 1)->CurrentColor == kRed ? "Ball_Red" : "Ball_Green");
  h.run_for(1.0);
  // The friend's clock reads 0 just as the master ends: its last catch reaches the master late.
  ASSERT_TRUE(h.run_until([&] { return text(h.friend_device(), "GameTimeText") == "1"; }, 45.0));
  h.run_for(0.9);
  game(1).SendScore(2, GameManagerMonsterRoad::kCatchPoints);
  game(1).SendScore(2, GameManagerMonsterRoad::kCatchPoints);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); },
                          5.0));
  const int p1 = game(0).Player_1Score;
  const int p2 = game(0).Player_2Score;
  EXPECT_EQ(game(1).Player_1Score, p1) << "both devices show the master's scores";
  EXPECT_EQ(game(1).Player_2Score, p2);
  const bool master_wins = active(h.master(), "YouWinPanel");
  const bool friend_wins = active(h.friend_device(), "YouWinPanel");
  EXPECT_FALSE(master_wins && friend_wins);
  EXPECT_EQ(master_wins, p1 > p2);
  EXPECT_EQ(friend_wins, p2 > p1);
  EXPECT_EQ(game(0).winnerID, game(1).winnerID);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(h.device(i).scene()->find_components<PlayerMonsterRoad>().empty()) << "the monsters go at the results";
    EXPECT_FALSE(active(h.device(i), "SwipeController"));
    EXPECT_TRUE(active(h.device(i), "ReplayButton"));
  }
  // The banner at the end shows on the master only.
  EXPECT_TRUE(h.master().subsystem<platform::AdService>()->banner_requested());
  EXPECT_FALSE(h.friend_device().subsystem<platform::AdService>()->banner_requested());
}

TEST_F(MonsterRoad, WhenTheFriendLeavesTheStayerWinsAndTheClockEndsNothingMore) {
  start_match(false);
  roll_at(1, 2, "Ball_Red");  // whatever the scores
  h.run_for(5.0);
  h.friend_device().subsystem<platform::NetworkService>()->disconnect();
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 10.0));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  EXPECT_FALSE(active(h.master(), "SwipeController"));
  h.run_for(45.0);
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_FALSE(active(h.master(), "DrawPanel"));
  EXPECT_FALSE(active(h.master(), "YoulosePanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  EXPECT_EQ(game(0).match_state(), party::MatchFlow::MatchState::Over);
  EXPECT_TRUE(balls(0).empty());
}

TEST_F(MonsterRoad, TooFewBallTemplatesForTheLanesSendNoWaves) {
  BallsSpawner_MonsterRoad& s = spawner(0);
  s.Balls.pop_back();
  EXPECT_FALSE(s.ready());
  start_match();
  h.run_for(5.0);
  EXPECT_EQ(s.balls_sent(), 0);
  EXPECT_TRUE(balls(1).empty());
}

TEST_F(MonsterRoad, WavesPutOneBallOfEachColourOnEveryLane) {
  start_match();
  ASSERT_TRUE(h.run_until([&] { return spawner(0).balls_sent() >= 4; }, 2.0));
  h.run_for(0.3);
  auto found = balls(1);
  ASSERT_EQ(found.size(), 4u);
  int colours = 0, lanes = 0;
  for (Ball_MonsterRoad* b : found) {
    colours |= 1 << b->ColorID;
    for (size_t l = 0; l < spawner(0).Positions.size(); ++l) {
      if (b->transform().position().x == spawner(0).Positions[l]) lanes |= 1 << l;
    }
  }
  EXPECT_EQ(colours, 0b11110);
  EXPECT_EQ(lanes, 0b1111);
}

// Many matches in one party: the relay forgets the balls the master ends, so its count of the
// room's objects stays bounded, and in the last match every ball sent is seen on both devices.
// The matches are shortened and the frames long (the physics keeps its 0.02 s step) to keep the
// run quick.
struct MonsterRoadParty : MonsterRoad {
  MonsterRoadParty() : MonsterRoad(0.1f) {}
};

TEST_F(MonsterRoadParty, AHundredMatchesKeepTheRoomsObjectsBounded) {
  constexpr int kMatches = 100;
  constexpr int kShortMatch = 6;  // seconds of play: some 26 balls a match, 2600 in all
  game(0).GameTime = kShortMatch;
  game(1).GameTime = kShortMatch;
  start_match();
  const relay::RelayCore& core = h.relay().core();
  std::size_t most = 0;
  for (int match = 1; match <= kMatches; ++match) {
    if (match == kMatches) {
      spawner(0).reset_counters();
      spawner(1).reset_counters();
    }
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); },
                            kShortMatch + 10.0))
        << "match " << match;
    most = std::max(most, core.room_object_count(code));
    if (match == kMatches) break;
    ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "AcceptButton"); }, 5.0)) << "match " << match;
    ASSERT_TRUE(click(h.master(), "AcceptButton"));
    ASSERT_TRUE(h.run_until([&] { return playing(); }, 15.0)) << "match " << match;
  }
  EXPECT_EQ(game(0).matches_begun(), kMatches);
  EXPECT_LE(most, 60u) << "balls the master ended stay forgotten on the relay";
  h.run_for(1.0);
  EXPECT_GT(spawner(0).balls_sent(), 0);
  EXPECT_EQ(spawner(1).balls_seen(), spawner(0).balls_sent()) << "the friend sees every wave of the last match";
  EXPECT_EQ(spawner(0).balls_seen(), spawner(0).balls_sent());
}

}  // namespace
}  // namespace qb::games::monster_road
