// Helix jump played through its scene on two devices.
#include "games/helix_jump/GameManagerHelixJump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/helix_jump/CameraFolowHilexJump.h"
#include "games/helix_jump/HelixJumpBot.h"
#include "games/helix_jump/HilexBall.h"
#include "games/helix_jump/HilexJumpPlatform.h"
#include "games/helix_jump/HilexROD.h"
#include "games/helix_jump/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/model/MeshRenderer.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::helix_jump {
namespace {

using platform::Vec2;
using platform::Vec3;
using testing::active;
using testing::click;
using testing::text;

// The delay is one way and in seconds; zero suits the tests that do not depend on message timing.
testing::HarnessOptions options(double delay = 0.0) {
  testing::HarnessOptions o = testing::game_options(register_scene);
  o.one_way_delay = delay;
  return o;
}

// Opens the game on two devices. Index 0 is the master and plays as player 1; index 1 is the
// friend and plays as player 2. The helpers place balls and turn platforms directly, so that a
// test does not depend on the tower's random layout.
struct HelixJump : ::testing::Test {
  testing::Harness h;
  explicit HelixJump(double delay = 0.0) : h(options(delay)) {
    testing::open_game(h, kBuildIndex);
  }
  GameManagerHelixJump& game(int i) { return *h.device(i).scene()->find_component<GameManagerHelixJump>(); }
  HilexROD& rod(int i) { return *h.device(i).scene()->find_component<HilexROD>(); }
  // The at() call throws on an index beyond the tower instead of reading past its end.
  HilexJumpPlatform& platform(int i, int k) { return *rod(i).Platforms.at(static_cast<size_t>(k)); }
  platform::GameObject* ball(int i) { return game(i).ball(); }
  platform::Input& input(int i) { return *h.device(i).subsystem<platform::Input>(); }
  bool swiping(int i) { return active(h.device(i), kSwipeControllerName); }
  bool results(int i) { return game(i).match_state() == party::MatchFlow::MatchState::Over; }
  int score(int i, int n) { return n == 1 ? game(i).Player_1Score : game(i).Player_2Score; }
  // Matches awaited so far. await_play compares the devices' own counts with it, so a match that
  // is already over cannot pass for the new one.
  int begun_ = 0;

  // A party, and its first match up to "GO!".
  void start_match() {
    ASSERT_FALSE(testing::make_party(h).empty());
    await_play();
  }
  // A match that has been started, up to "GO!". Each ball is kept bouncing on the top platform
  // (its gap turned away), so that no point comes from the random tower.
  void await_play() {
    ASSERT_TRUE(h.run_until(
        [&] {
          return game(0).matches_begun() == begun_ + 1 && game(1).matches_begun() == begun_ + 1 && ball(0) &&
                 ball(1);
        },
        40.0));
    ++begun_;
    // This has to happen during the countdown, while the ball is already falling: an open gap
    // below it would give a point before the test begins.
    for (int i = 0; i < 2; ++i) turn_below(i, 180.0f);
    ASSERT_TRUE(h.run_until([&] { return swiping(0) && swiping(1); }, 10.0));
    // A sum of the four counters is enough, since points are only ever added: zero means that
    // neither device has counted anything for either player.
    ASSERT_EQ(score(0, 1) + score(0, 2) + score(1, 1) + score(1, 2), 0);
  }
  // Device i's ball, placed at `y` on its path and at rest.
  void put_ball(int i, float y) {
    // Keeps x and z, so the ball stays on its path round the rod, and clears the velocity, so each
    // fall starts the same way whatever the bounce was doing.
    platform::GameObject* b = ball(i);
    ASSERT_NE(b, nullptr);
    const Vec3 p = b->transform().position();
    b->transform().set_position({p.x, y, p.z});
    b->get_component<platform::Rigidbody>()->set_velocity(Vec3{0.0f});
  }
  // The last platform under device i's ball, just below it.
  void onto_last(int i) {
    // A start 0.8 above the platform leaves a short fall, so the landing comes from a real contact
    // and not from a call to GameEnded.
    put_ball(i, platform(i, static_cast<int>(rod(i).Platforms.size()) - 1).transform().position().y + 0.8f);
  }
  // Turns device i's rod (by the bot's own reckoning) so that the gap below its ball is `off`
  // degrees from under it.
  void turn_below(int i, float off) {
    // The bot's turn would bring the gap right under the ball, and `off` is added to that: 0 lets
    // it through, 180 puts solid platform beneath it. Both the rotation field and the transform
    // are set, so that a later swipe continues from the same angle.
    float turn = 0.0f;
    int index = -1;
    ASSERT_TRUE(HelixJumpBot::needed_turn(h.device(i), turn, index));
    HilexROD& r = rod(i);
    r.rotation += turn + off;
    r.transform().set_local_rotation(platform::quat_from_euler_deg({0.0f, r.rotation, 0.0f}));
  }
  // Turns platform k of device i on the rod so that its gap is `off` degrees from under the ball's
  // path (0: open, 180: shut).
  void turn_platform(int i, int k, float off) {
    platform::Transform& t = platform(i, k).transform();
    // A platform's gap points along its local x axis. A positive turn about y lowers the atan2(z,
    // x) angle, so the turn needed is the gap's angle minus the ball's: with the gap at 90 and the
    // ball at 0, turning by 90 brings the gap to 0.
    const Vec3 gap = t.rotation() * Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 at = ball(i)->transform().position();
    const float turn = (std::atan2(gap.z, gap.x) - std::atan2(at.z, at.x)) * platform::kRad2Deg;
    const float a = platform::euler_deg_from_quat(t.local_rotation()).y + turn + off;
    t.set_local_rotation(platform::quat_from_euler_deg({0.0f, a, 0.0f}));
  }
  // A press at `from` on device i, moved to `to` in `moves` steps, then released.
  void drag(int i, Vec2 from, Vec2 to, int moves) {
    // The press gets a frame of its own, so the drag begins at `from` before any movement. The
    // path is then cut into equal parts, one per frame: 200 units in 4 moves is 50 a frame.
    input(i).pointer_down(from);
    h.step();
    for (int m = 1; m <= moves; ++m) {
      input(i).pointer_move(from + (to - from) * (static_cast<float>(m) / static_cast<float>(moves)));
      h.step();
    }
    input(i).pointer_up(to);
    h.step();
  }
};

TEST_F(HelixJump, AMatchStartsOnBothDevicesWithItsTowerLaidOutBeforeTheCountdown) {
  ASSERT_FALSE(testing::make_party(h).empty());
  // Stops at the first count, when the tower and the ball must already be there; the angles noted
  // below are compared again after GO.
  ASSERT_TRUE(h.run_until([&] { return text(h.master(), "CountDownText") == "4"; }, 40.0));
  std::vector<float> turns;
  for (const auto& p : rod(0).Platforms)
    turns.push_back(platform::euler_deg_from_quat(p->transform().local_rotation()).y);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text(h.device(i), "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(h.device(i), "Player_2_NameText"), "Bob");
    EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), "0");
    EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), "0");
    EXPECT_EQ(text(h.device(i), "GameTimeText"), "40");
    EXPECT_FALSE(swiping(i)) << "no turning during the countdown";
    // One ball on each device shows that the other player's ball is not mirrored here.
    EXPECT_EQ(h.device(i).scene()->find_components<HilexBall>().size(), 1u) << "one ball per device: its own";
  }
  EXPECT_NE(ball(0)->get_component<platform::MeshRenderer>()->drawn_color().r,
            ball(1)->get_component<platform::MeshRenderer>()->drawn_color().r)
      << "each player's ball has its own colour";
  const float spawn_y = ball(0)->transform().position().y;
  std::vector<std::string> shown;
  ASSERT_TRUE(h.run_until(
      [&] {
        const std::string t = text(h.master(), "CountDownText");
        // Notes a text only when it differs from the last one and the countdown is visible, so
        // many frames of the same number make one entry.
        if (active(h.master(), "CountDownTimerObject") && (shown.empty() || shown.back() != t))
          shown.push_back(t);
        return swiping(0);
      },
      10.0));
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "GO!"}));
  EXPECT_NE(ball(0)->transform().position().y, spawn_y) << "the ball falls during the countdown";
  // Angles are compared platform by platform, since laying the tower out again at GO could open a
  // gap under a ball that is already bouncing.
  for (size_t k = 0; k < turns.size(); ++k) {
    EXPECT_FLOAT_EQ(platform::euler_deg_from_quat(rod(0).Platforms[k]->transform().local_rotation()).y,
                    turns[k])
        << "GO keeps the tower the ball has been falling onto";
  }
  EXPECT_TRUE(swiping(1));
  EXPECT_EQ(h.device(0).scene()->find_component<CameraFolowHilexJump>()->Target.get(), ball(0));
}

TEST_F(HelixJump, OnlyADragThatBeginsOnTheSwipeAreaTurnsOnlyItsOwnTower) {
  start_match();
  const float speed = rod(0).RodRotationSpeed;
  struct Case {
    const char* name;
    int device;
    Vec2 from, to;
    int moves;
    float turn_master, turn_friend;  // degrees
  };
  // The expected turn is the finger's travel divided by the units per axis step, times the rod's
  // speed. The number of frames does not enter into it, which the one-move case checks.
  const float per_200 = 200.0f / platform::Input::kPointerAxisUnits * speed;
  const Case cases[] = {
      {"master, 200 to the right", 0, {300, 700}, {500, 700}, 4, per_200, 0.0f},
      {"friend, 200 to the left", 1, {500, 700}, {300, 700}, 4, 0.0f, -per_200},
      {"the same in one frame: the turn follows the finger, not the frame rate",
       0,
       {300, 700},
       {500, 700},
       1,
       per_200,
       0.0f},
      {"up and down only", 0, {300, 500}, {300, 900}, 3, 0.0f, 0.0f},
      {"begun on the score cards", 0, {300, 80}, {500, 400}, 3, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Both rods are read before each drag, because the turns add up over the cases and the idle
    // device must be shown not to move.
    const float before[2] = {rod(0).rotation, rod(1).rotation};
    drag(c.device, c.from, c.to, c.moves);
    // Gives the change as the short way round: from 350 to 10 is -340, which becomes 20.
    const auto turned = [&](int i) {
      float d = rod(i).rotation - before[i];
      while (d > 180.0f) d -= 360.0f;
      while (d < -180.0f) d += 360.0f;
      return d;
    };
    EXPECT_NEAR(turned(0), c.turn_master, 0.01f) << c.name;
    EXPECT_NEAR(turned(1), c.turn_friend, 0.01f) << c.name;
  }
}

TEST_F(HelixJump, ABallThroughAGapScoresOnBothDevicesAndBreaksThatPlatformOnItsOwnTower) {
  start_match();
  // The ball starts above platform 0, whose gap is then opened, while platform 1 is shut to catch
  // it. Exactly one point can come of that.
  put_ball(1, platform(1, 0).transform().position().y + 1.0f);
  turn_platform(1, 0, 0.0f);
  turn_platform(1, 1, 180.0f);
  ASSERT_TRUE(h.run_until([&] { return score(0, 2) == 1 && score(1, 2) == 1; }, 5.0));
  EXPECT_EQ(text(h.master(), "Player_2_TimeText"), "1");
  EXPECT_EQ(text(h.friend_device(), "Player_2_TimeText"), "1");
  EXPECT_EQ(score(0, 1), 0);
  EXPECT_TRUE(platform(1, 0).broken());
  EXPECT_FALSE(platform(0, 0).broken()) << "the master's tower is its own";
  // Long enough for several bounces, any of which would add a point if it reached the trigger
  // above.
  h.run_for(1.5);
  EXPECT_EQ(score(1, 2), 1) << "the ball bounces on the next platform, well under the trigger above";
  EXPECT_GT(ball(1)->transform().position().y, platform(1, 1).transform().position().y) << "it landed on it";
  // Rising back out of a trigger counts again, as every exit does.
  put_ball(1, platform(1, 0).transform().position().y - 0.7f);
  // The ball has to be seen inside the trigger before it is moved away, as the point comes from
  // leaving it.
  h.step(2);
  put_ball(1, platform(1, 0).transform().position().y - 2.5f);
  ASSERT_TRUE(h.run_until([&] { return score(0, 2) == 2; }, 2.0));
}

// Who wins is decided by the master's copy of both scores at the announcement, whoever lands first.
TEST_F(HelixJump, TheFirstBallOnTheLastPlatformEndsTheMatchAndTheHigherScoreWins) {
  // The cases separate who lands from who leads: a leader landing, a trailing player landing, a
  // draw, and the friend landing while ahead.
  struct Case {
    const char* name;
    int p1, p2;  // points each device's ball passes
    int lands;   // the device whose ball lands on the last platform
    const char* master_panel;
    const char* friend_panel;
  };
  const Case cases[] = {
      {"the master ahead lands", 3, 1, 0, "YouWinPanel", "YoulosePanel"},
      {"the master behind lands first and loses", 1, 3, 0, "YoulosePanel", "YouWinPanel"},
      {"level: a draw", 2, 2, 1, "DrawPanel", "DrawPanel"},
      {"the friend ahead lands", 0, 1, 1, "YoulosePanel", "YouWinPanel"},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (first) {
      start_match();
      first = false;
    } else {
      // Later cases reuse the party: the friend asks for a replay and the master accepts, so this
      // also checks that scores and panels start afresh.
      click(h.friend_device(), "ReplayButton");
      h.run_for(0.5);
      ASSERT_TRUE(click(h.master(), "AcceptButton")) << c.name;
      await_play();
    }
    // Each device reports its own points, since a point sent for the other player would be
    // refused.
    for (int k = 0; k < c.p1; ++k) game(0).AddScoreLocal(1, 1);
    for (int k = 0; k < c.p2; ++k) game(1).AddScoreLocal(2, 1);
    // Lets the points reach both devices before the landing, so that the master's copy is complete
    // when it decides.
    h.step(2);
    onto_last(c.lands);
    ASSERT_TRUE(h.run_until([&] { return results(0) && results(1); }, 5.0)) << c.name;
    h.step();
    EXPECT_TRUE(active(h.master(), c.master_panel)) << c.name;
    EXPECT_TRUE(active(h.friend_device(), c.friend_panel)) << c.name;
    EXPECT_EQ(ball(c.lands), nullptr) << "the landed ball is gone: " << c.name;
    // With two devices, 1 - lands is the other one: 0 gives 1 and 1 gives 0.
    EXPECT_NE(ball(1 - c.lands), nullptr) << "the other ball goes on bouncing: " << c.name;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), std::to_string(c.p1)) << c.name;
      EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), std::to_string(c.p2)) << c.name;
      EXPECT_FALSE(swiping(i)) << c.name;
      // The winner follows from the points alone: 3 to 1 gives 1, 1 to 3 gives 2, and 2 to 2 gives
      // 0 for a draw.
      EXPECT_EQ(game(i).winnerID, c.p1 > c.p2 ? 1 : c.p1 < c.p2 ? 2 : 0) << c.name;
      EXPECT_EQ(text(h.device(i), "GameTimeText"), "40") << "no clock runs: " << c.name;
    }
  }
}

TEST_F(HelixJump, BothBallsLandingTogetherGiveOneOutcomeOnBothDevices) {
  start_match();
  // One point for the master makes the expected outcome a clear win, so a device deciding by who
  // landed could not pass by showing a draw.
  game(0).AddScoreLocal(1, 1);
  h.step();
  // Both balls are placed before the next step, so they fall side by side and land at nearly the
  // same moment.
  onto_last(0);
  onto_last(1);
  ASSERT_TRUE(h.run_until([&] { return results(0) && results(1); }, 5.0));
  // Extra time for a second end-of-match message to arrive and wrongly replace the panels.
  h.run_for(1.0);
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_TRUE(active(h.friend_device(), "YoulosePanel"));
  EXPECT_FALSE(active(h.friend_device(), "YouWinPanel"));
  EXPECT_FALSE(active(h.friend_device(), "DrawPanel"));
}

// A one-way delay of 0.15 s leaves room for a point and the result to cross on the way.
struct HelixJumpLate : HelixJump {
  HelixJumpLate() : HelixJump(0.15) {}
};

// A point still on its way when the master announces does not change what either device shows.
TEST_F(HelixJumpLate, APointArrivingAfterTheAnnouncementChangesNothingShown) {
  start_match();
  game(0).AddScoreLocal(1, 1);
  game(1).AddScoreLocal(2, 1);
  // Longer than the delay, so the score is 1 to 1 on both devices before the race begins.
  h.run_for(0.5);
  game(1).AddScoreLocal(2, 1);  // the friend's second point leaves ...
  onto_last(0);                 // ... as the master's ball lands
  ASSERT_TRUE(h.run_until([&] { return results(0) && results(1); }, 5.0));
  h.run_for(1.0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(active(h.device(i), "DrawPanel")) << i;
    EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), "1") << i;
    EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), "1") << i;
    // The friend's device sent the late point itself, yet it too must end at 1: the announced
    // scores settle both copies.
    EXPECT_EQ(score(i, 2), 1) << i;
  }
}

TEST_F(HelixJump, PointMessagesThatCannotBeTrueAreIgnored) {
  start_match();
  auto* view = game(1).game_object().get_component<platform::NetworkView>();
  ASSERT_NE(view, nullptr);
  struct Case {
    int player, points;
  };
  // Sent by the friend's device to both.
  const Case bad[] = {{1, 1}, {3, 1}, {0, 1}, {-2, 1}, {2, 2}, {2, 0}, {2, -1}, {2, 1000000}};
  for (const Case& c : bad) {
    // Sent straight through the view, because AddScoreLocal would apply its own check first and
    // the receiving side is what is tested.
    view->rpc("AddScoreRPC", platform::RpcTarget::All, c.player, c.points);
    h.step(2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(score(i, 1), 0) << c.player << " " << c.points;
      EXPECT_EQ(score(i, 2), 0) << c.player << " " << c.points;
    }
  }
  // The same route with a valid message must count; otherwise the zeros above could simply mean
  // that nothing arrived.
  view->rpc("AddScoreRPC", platform::RpcTarget::All, 2, 1);
  h.step(2);
  EXPECT_EQ(score(0, 2), 1) << "a true point counts";
  EXPECT_EQ(score(1, 2), 1);
}

TEST_F(HelixJump, TheFriendLeavingMidMatchGivesTheMasterTheWin) {
  start_match();
  // The friend is ahead when leaving, so the master's win can only come from the departure and not
  // from the scores.
  game(1).AddScoreLocal(2, 1);
  h.step(2);
  ASSERT_TRUE(click(h.friend_device(), "MatchMenuButton"));
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 10.0));
  EXPECT_FALSE(swiping(0));
  EXPECT_TRUE(game(0).GameEndedbool);
  EXPECT_EQ(ball(0), nullptr) << "the match ended with the win, and its ball with it";
  h.run_for(1.0);
  EXPECT_TRUE(active(h.master(), "YouWinPanel")) << "nothing ends this match a second time";
  EXPECT_FALSE(active(h.master(), "YoulosePanel"));
}

TEST_F(HelixJump, ManyMatchesInOnePartyLeaveNothingBehind) {
  // QB_LONG_PARTY_MATCHES=100 plays a long party by hand; CTest plays a few.
  const char* long_party = std::getenv("QB_LONG_PARTY_MATCHES");
  // Text that is not a number becomes 0, in which case the loop below does not run.
  const int matches = long_party ? std::atoi(long_party) : 4;
  start_match();
  size_t objects = 0;
  size_t invokes = 0;
  for (int match = 0; match < matches; ++match) {
    // A point and a break each, so the effects have come and gone too.
    put_ball(0, platform(0, 0).transform().position().y + 1.0f);
    turn_platform(0, 0, 0.0f);
    turn_platform(0, 1, 180.0f);
    // Read on the friend's device, so it also proves that the master's point crossed the network.
    ASSERT_TRUE(h.run_until([&] { return score(1, 1) == 1; }, 5.0)) << match;
    onto_last(1);
    ASSERT_TRUE(h.run_until([&] { return results(0) && results(1); }, 5.0)) << match;
    // Gives the break effects and the end-of-match routines time to finish before anything is
    // counted.
    h.run_for(1.5);
    const size_t now_objects = h.master().scene()->object_count();
    const size_t now_invokes = h.master().scheduler().invoke_count();
    // The first match only sets the baseline. Each later one is compared with the match before it,
    // so a single object or timer left over per match shows up at once.
    if (match > 0) {
      EXPECT_EQ(now_objects, objects) << "match " << match;
      EXPECT_EQ(now_invokes, invokes) << "match " << match;
    }
    objects = now_objects;
    invokes = now_invokes;
    ASSERT_TRUE(click(h.friend_device(), "ReplayButton")) << match;
    h.run_for(0.5);
    ASSERT_TRUE(click(h.master(), "AcceptButton")) << match;
    await_play();
    for (int i = 0; i < 2; ++i) {
      // Inactive balls are included, so an old one that was switched off but never destroyed would
      // be found.
      EXPECT_EQ(h.device(i).scene()->find_components<HilexBall>(true).size(), 1u) << match;
      EXPECT_EQ(score(i, 1) + score(i, 2), 0) << match;
      EXPECT_FALSE(platform(i, 0).broken()) << match;
    }
  }
  // Replays have to stay in the party's room; opening a new one for each match would raise this
  // count.
  EXPECT_EQ(h.relay().core().room_count(), 1u);
}

TEST(HelixJumpMenu, ANicknameOfAnyLengthCanBeSaved) {
  // Uses a bare harness instead of the fixture, because the nickname panel has to be met with no
  // name saved.
  testing::Harness h{options()};
  h.load_scene(kBuildIndex);
  h.step();
  ASSERT_TRUE(active(h.master(), "NicknamePanel"));
  testing::type(h.master(), "NickNameText", "Jo");
  h.step();
  ASSERT_TRUE(click(h.master(), "SaveNameButton")) << "no length rule in this game";
  h.step();
  // The stored setting is checked as well as the click, since an accepted press alone does not
  // show that the name was kept.
  EXPECT_EQ(h.master().settings().get_string("PlayerName"), "Jo");
}

}  // namespace
}  // namespace qb::games::helix_jump
