// Landing, riding and jumping off the platforms, on one device in an offline room of one, at the
// engine's fixed step of 0.02 s (one step a frame).
#include "games/platform_jumper/PlatformPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/Platforms.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "games/platform_jumper/Scene.h"
#include "party/PartyManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::platform_jumper {
namespace {

using testing::active;

struct Landing : ::testing::Test {
  testing::Harness h{options()};
  static testing::HarnessOptions options() {
    testing::HarnessOptions o = testing::game_options(register_scene, 0.02f);
    o.devices = 1;
    return o;
  }
  Landing() {
    h.master().settings().set_string("PlayerName", "Ann");
    h.load_scene(kBuildIndex);
    h.step();
    h.master().scene()->find_component<party::PartyManager>()->PlayOfflineMode();
    EXPECT_TRUE(
        h.run_until([&] { return h.master().subsystem<platform::NetworkService>()->in_room(); }, 5.0));
    game().StartGame();
    // The character drops onto the floor and stands there.
    EXPECT_TRUE(h.run_until([&] { return me() && me()->IsGrounded; }, 5.0));
    EXPECT_TRUE(h.run_until([&] { return !active(h.master(), "CountDownTimerObject"); }, 8.0));
  }
  GameManagerPlatformJumper& game() {
    return *h.master().scene()->find_component<GameManagerPlatformJumper>();
  }
  PlayerJumper* me() { return game().jumper.get(); }
  PlatformPad& pad(int n) { return *h.master().scene()->find_component<Platforms>()->pad(n); }
  platform::Rigidbody2D& body() { return *me()->rb.get(); }
  // Puts the character `height` over the top of platform n, centred on it, falling at `speed`.
  void drop_onto(int n, float height, float speed, float sideways = 0.0f) {
    me()->transform().set_parent(nullptr);
    const platform::Vec3 p = pad(n).transform().position();
    me()->transform().set_position({p.x, pad(n).top() + 0.4f + height, 0.0f});
    body().set_velocity({sideways, -speed});
  }
  // The platform moves at `speed` units per second, right first.
  void set_moving(int n, float speed) {
    pad(n).stats = {speed, 0.0f, 1};
    pad(n).StartPlatform();
  }
};

TEST_F(Landing, ACharacterLandsRidesAndJumpsOffAMovingPlatformWhateverItsLandingSpeed) {
  const float platform_speeds[] = {0.0f, 1.0f, 2.4f, 4.0f};
  // Down and sideways, units per second: the last one lands sliding and stands once it stops.
  const platform::Vec2 landings[] = {{0.5f, 0.0f}, {3.0f, 0.0f}, {8.0f, 0.0f}, {14.0f, 0.0f}, {3.0f, 2.5f}};
  for (float ps : platform_speeds) {
    for (platform::Vec2 ls : landings) {
      SCOPED_TRACE("platform " + std::to_string(ps) + " u/s, landing " + std::to_string(ls.x) + " down, " +
                   std::to_string(ls.y) + " sideways");
      set_moving(2, ps);
      drop_onto(2, 0.1f, ls.x, ls.y);
      ASSERT_TRUE(h.run_until([&] { return me()->IsGrounded && me()->standing_on() == &pad(2); }, 1.0))
          << "the character never stood on the platform";
      EXPECT_EQ(me()->transform().parent(), &pad(2).transform()) << "it rides as the platform's child";
      EXPECT_EQ(game().Player_1Score, 2);
      // Rides: it keeps its place on the platform while the platform slides.
      h.step(5);
      const float offset = me()->transform().position().x - pad(2).transform().position().x;
      h.run_for(0.5);
      EXPECT_NEAR(me()->transform().position().x - pad(2).transform().position().x, offset, 0.02f);
      EXPECT_TRUE(me()->IsGrounded) << "standing still on it, it can always jump";
      // Jumps off: one push, up and away, no longer standing.
      const float top = pad(2).top();
      game().ForwordJumpCall();
      h.step(10);
      EXPECT_FALSE(me()->IsGrounded);
      EXPECT_EQ(me()->standing_on(), nullptr);
      EXPECT_EQ(me()->transform().parent(), nullptr);
      EXPECT_GT(me()->transform().position().y, top + 1.5f);
    }
  }
}

TEST_F(Landing, WalkingOffAnEdgeOrAPressBeforeLandingGivesNoJump) {
  set_moving(1, 0.0f);
  drop_onto(1, 0.1f, 1.0f);
  ASSERT_TRUE(h.run_until([&] { return me()->IsGrounded && me()->standing_on() == &pad(1); }, 1.0));
  game().ForwordMoveRight(true);
  ASSERT_TRUE(h.run_until([&] { return me()->standing_on() == nullptr; }, 3.0)) << "walked off the edge";
  game().ForwordMoveRight(false);
  EXPECT_FALSE(me()->IsGrounded);
  const float vy = body().velocity().y;
  game().ForwordJumpCall();  // falling: nothing happens
  h.step();
  EXPECT_LE(body().velocity().y, vy + 0.01f);
  // It falls back to the floor, which scores 0 again.
  ASSERT_TRUE(h.run_until([&] { return me()->standing_on() == &pad(0) && me()->IsGrounded; }, 3.0));
  EXPECT_EQ(game().Player_1Score, 0);
}

TEST_F(Landing, ABumpUnderAPlatformScoresNothing) {
  set_moving(1, 0.0f);
  // Straight under platform 1, thrown up into its underside.
  const platform::Vec3 p = pad(1).transform().position();
  me()->transform().set_parent(nullptr);
  me()->transform().set_position({p.x, p.y - 1.0f, 0.0f});
  body().set_velocity({0.0f, 8.0f});
  h.run_for(0.6);
  EXPECT_EQ(game().Player_1Score, 0);
  EXPECT_NE(me()->standing_on(), &pad(1));
}

TEST_F(Landing, TheGoalIsWonWhenTheCharacterComesToRestOnItNotAtATouchWithSpeed) {
  const int goal = h.master().scene()->find_component<Platforms>()->highest_number();
  ASSERT_TRUE(pad(goal).IsLastplatform);
  set_moving(goal, 0.0f);
  // Comes down sliding along the top: friction takes a few steps to stop it.
  drop_onto(goal, 0.05f, 2.0f, -3.0f);
  ASSERT_TRUE(h.run_until([&] { return me()->standing_on() == &pad(goal); }, 1.0));
  EXPECT_FALSE(me()->at_rest());
  EXPECT_FALSE(me()->IsGrounded);
  EXPECT_FALSE(active(h.master(), "ResultsPanel")) << "the touch with speed left wins nothing yet";
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel"); }, 1.0))
      << "at rest on the goal, no second touch needed";
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_EQ(game().Player_1Score, goal);
  EXPECT_TRUE(game().GameEndedbool);
  h.step();
  EXPECT_EQ(game().jumper.get(), nullptr) << "the characters go at the result";
}

}  // namespace
}  // namespace qb::games::platform_jumper
