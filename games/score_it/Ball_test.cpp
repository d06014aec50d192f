// Baskets, rim baskets and misses, played with real shots in the scene's physics.
#include "games/score_it/Ball.h"

#include "games/score_it/ScoreitFixture.h"
#include "platform/anim/Animator.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::score_it {
namespace {

using platform::GameObject;
using platform::Ref;
using testing::text;

// Counts the balls that reach a trigger.
struct TriggerCounter : platform::Component {
  int entered = 0;
  void on_trigger_enter(const platform::Collision&) override { ++entered; }
};

struct Scoring : ScoreitFixture {
  // The first ball spawns at x = 0: shot straight up it falls back on the line x = 0.
  Ref<GameObject> shoot_first_ball() {
    Ref<GameObject> ball = shooter(0).Ball;
    shoot(0, 90);
    return ball;
  }
  int bounces() { return sound_count(0, "click") + sound_count(0, "pop"); }
};

TEST_F(Scoring, CleanBasketScoresTwoWithThePerfectSoundAndTheBallGoesAFifthOfASecondLater) {
  single_player();
  Ref<GameObject> ball = shoot_first_ball();
  ASSERT_TRUE(h.run_until([&] { return game(0).Player_1_Score != 0; }, 3.0));
  EXPECT_EQ(game(0).Player_1_Score, 2);
  EXPECT_EQ(text(dev(0), "Player_1_TimeText"), "2");
  EXPECT_EQ(sound_count(0, "ring"), 1);
  EXPECT_EQ(bounces(), 0);
  ASSERT_TRUE(ball);
  EXPECT_TRUE(ball->get_component<Ball>()->end);
  EXPECT_EQ(ball->get_component<platform::Animator>()->current_state(), "Disappear");
  h.run_for(0.15);
  EXPECT_TRUE(ball) << "still fading";
  h.run_for(0.1);
  EXPECT_FALSE(ball);
  EXPECT_EQ(game(0).Player_1_Score, 2) << "the Fail zone below does not count an ended ball";
}

TEST_F(Scoring, BasketAfterTouchingTheRimScoresOneWithoutThePerfectSound) {
  single_player({1.0f, 1.8f});  // the ball comes down on the inside of the left rim
  shoot_first_ball();
  ASSERT_TRUE(h.run_until([&] { return game(0).Player_1_Score != 0; }, 3.0));
  EXPECT_EQ(game(0).Player_1_Score, 1);
  EXPECT_EQ(text(dev(0), "Player_1_TimeText"), "1");
  EXPECT_GE(bounces(), 1);
  EXPECT_EQ(sound_count(0, "ring"), 0);
}

TEST_F(Scoring, ABallBelowTheSuccessTriggerWhenItTouchesItScoresNothingAndStaysInPlay) {
  // The basket so high that the ball reaches the trigger's underside at the top of its flight.
  single_player({0.0f, 4.3f});
  auto& counter = dev(0).scene()->find("Success")->add_component<TriggerCounter>();
  Ref<GameObject> ball = shoot_first_ball();
  ASSERT_TRUE(h.run_until([&] { return counter.entered > 0; }, 2.0));
  h.run_for(0.3);
  ASSERT_TRUE(ball);
  EXPECT_FALSE(ball->get_component<Ball>()->end);
  EXPECT_GT(ball->transform().position().y, -1.0f);
  EXPECT_EQ(game(0).Player_1_Score, 0);
  // It drops on into the Fail zone and ends there without points.
  ASSERT_TRUE(h.run_until([&] { return ball->get_component<Ball>()->end; }, 2.0));
  EXPECT_EQ(game(0).Player_1_Score, 0);
}

TEST_F(Scoring, AMissEndsInTheFailZoneWithoutPoints) {
  single_player({3.5f, 1.8f});
  Ref<GameObject> ball = shoot_first_ball();
  ASSERT_TRUE(h.run_until([&] { return !ball || ball->get_component<Ball>()->end; }, 3.0));
  ASSERT_TRUE(ball);
  EXPECT_FALSE(ball->get_component<platform::CircleCollider2D>()->enabled());
  // On the Fail line at the court's far edge (the floor's edge at -2.42), not in mid-air above it,
  // and it hops up there instead of dropping on.
  const float y = ball->transform().position().y;
  EXPECT_LT(y, -2.0f) << "it fell to the floor";
  EXPECT_GT(y, -2.95f) << "it ended at the Fail line, on the court's far edge";
  EXPECT_GE(ball->get_component<platform::Rigidbody2D>()->velocity().y, 0.0f);
  h.run_for(0.25);
  EXPECT_FALSE(ball);
  EXPECT_EQ(game(0).Player_1_Score, 0);
  EXPECT_EQ(text(dev(0), "Player_1_TimeText"), "0");
  EXPECT_EQ(sound_count(0, "ring"), 0);
}

}  // namespace
}  // namespace qb::games::score_it
