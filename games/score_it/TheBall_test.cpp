// The shooting control played through the scene: taps, drags and the shot they give.
#include "games/score_it/TheBall.h"

#include "games/score_it/ScoreitFixture.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::games::score_it {
namespace {

using testing::active;

struct Shooting : ScoreitFixture {
  bool next_ball() {
    return h.run_until([&] { return waiting(0) != nullptr; }, 2.0);
  }
};

TEST_F(Shooting, DragDirectionIsClampedToEightyToOneHundredTenDegrees) {
  const struct {
    float drag;   // degrees
    float shot;   // degrees
  } cases[] = {{45, 80}, {90, 90}, {150, 100}, {100, 100}, {80, 80}, {109.5f, 109.5f}, {111, 100}, {-90, 80}};
  single_player();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag);
    ASSERT_TRUE(next_ball());
    platform::Ref<platform::GameObject> ball = shooter(0).Ball;
    shoot(0, c.drag);
    ASSERT_FALSE(shooter(0).Ball) << "shot";
    const Vec2 want = at_angle({0, 0}, c.shot, 1.0f);
    EXPECT_NEAR(shooter(0).direction.x, want.x, 1e-4f);
    EXPECT_NEAR(shooter(0).direction.y, want.y, 1e-4f);
    ASSERT_TRUE(ball);
    const Vec2 v = ball->get_component<platform::Rigidbody2D>()->velocity();
    EXPECT_NEAR(glm::length(v), 18.37f, 0.4f) << "one physics step of the shot force";
    EXPECT_NEAR(std::atan2(v.y, v.x) * platform::kRad2Deg, c.shot, 1.5f);
  }
  EXPECT_EQ(sound_count(0, "flap"), 8);
}

TEST_F(Shooting, OnlyATappedBallCanBeShotAndEachBallNeedsItsOwnTap) {
  single_player();
  const Vec2 ball = ball_position(0);
  // A drag that starts beside the ball, then sweeps over it and on up.
  press(0, ball + Vec2{1.5f, 0.0f});
  h.step();
  move(0, ball);
  h.step();
  move(0, ball + Vec2{0.0f, 3.0f});
  h.step();
  release(0, ball + Vec2{0.0f, 3.0f});
  h.step();
  ASSERT_NE(waiting(0), nullptr);
  EXPECT_FALSE(waiting(0)->touchTheBall);
  EXPECT_FALSE(waiting(0)->fire);
  ASSERT_TRUE(shooter(0).hint);
  EXPECT_TRUE(shooter(0).hint->active_self()) << "the hint stays until a shot";

  shoot(0, 90);
  EXPECT_FALSE(shooter(0).hint->active_self()) << "the first shot takes the hint away";
  ASSERT_TRUE(next_ball());
  EXPECT_FALSE(waiting(0)->touchTheBall) << "a new ball is untouched";
  const Vec2 second = ball_position(0);
  press(0, second + Vec2{0.0f, 2.0f});
  h.step();
  move(0, second + Vec2{0.0f, 3.0f});
  h.step();
  EXPECT_NE(waiting(0), nullptr) << "the tap on the first ball does not carry over";
  EXPECT_EQ(sound_count(0, "flap"), 1);
}

TEST_F(Shooting, ShortDragsAndReleasesWithoutADragNeverShoot) {
  single_player();
  shoot(0, 90);  // leaves a long drag behind as the last distance
  ASSERT_TRUE(next_ball());
  const Vec2 ball = ball_position(0);

  // A tap on the new ball with its press and release in one frame.
  press(0, ball);
  release(0, ball);
  h.step();
  ASSERT_NE(waiting(0), nullptr);
  EXPECT_TRUE(waiting(0)->touchTheBall);
  // A release with no press at all.
  release(0, ball + Vec2{0.0f, 3.0f});
  h.step();
  // A drag that stays inside the fire distance (1.2 * 1.5 = 1.8 < 2), released there.
  press(0, ball);
  h.step();
  move(0, ball + Vec2{0.0f, 1.2f});
  h.step();
  EXPECT_NEAR(shooter(0).distance, 1.8f, 1e-3f);
  release(0, ball + Vec2{0.0f, 1.2f});
  h.step();
  ASSERT_NE(waiting(0), nullptr);
  EXPECT_FALSE(waiting(0)->fire);
  EXPECT_EQ(sound_count(0, "flap"), 1);

  // Past the distance it fires once, at once, and the rest of the drag does nothing more.
  press(0, ball);
  h.step();
  move(0, ball + Vec2{0.0f, 1.4f});
  h.step();
  EXPECT_EQ(waiting(0), nullptr);
  move(0, ball + Vec2{0.0f, 3.0f});
  h.step();
  release(0, ball + Vec2{0.0f, 3.0f});
  h.step();
  EXPECT_EQ(sound_count(0, "flap"), 2);
}

TEST_F(Shooting, TheShotBallRisesWithoutCollidingShrinksAndCollidesAgainOnceItFalls) {
  hold_basket(0, {3.5f, 1.8f});  // out of the way
  ASSERT_TRUE(testing::click(dev(0), "PlayButton"));
  platform::Ref<platform::GameObject> ref = shooter(0).Ball;
  shoot(0, 90);
  Ball& ball = *ref->get_component<Ball>();
  auto* collider = ref->get_component<platform::CircleCollider2D>();
  EXPECT_TRUE(ball.fire);
  EXPECT_FALSE(collider->enabled());
  h.run_for(0.5);
  EXPECT_GT(ref->get_component<platform::Rigidbody2D>()->velocity().y, 0.0f);
  EXPECT_FALSE(collider->enabled());
  const float scale = ball.Ballsprite->transform().local_scale().x;
  EXPECT_LT(scale, 0.7f);
  EXPECT_GT(scale, 0.4f);
  EXPECT_NEAR(collider->radius, 0.65f * scale, 1e-4f) << "the ball is as big as its picture";
  auto* look = ball.Ballsprite->get_component<platform::SpriteRenderer>();
  auto* seam = ball.Ballsprite->transform().find("SeamVertical")->game_object().get_component<platform::SpriteRenderer>();
  EXPECT_EQ(look->sorting_order, 5) << "over the rim while it rises";
  ASSERT_TRUE(h.run_until([&] { return ref->get_component<platform::Rigidbody2D>()->velocity().y < 0.0f; }, 1.0));
  h.step();
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(look->sorting_order, 0) << "behind the rim's front once it falls";
  EXPECT_EQ(seam->sorting_order, 1) << "its seams stay on top of it";
  EXPECT_GT(ref->transform().position().y, 3.5f) << "it rose about 8.6 units";
}

}  // namespace
}  // namespace qb::games::score_it
