/*
 * Plays one side by lining up each new ball, waiting out a reaction delay and then dragging on the
 * screen. Each decide() during play first refreshes the basket's measured velocity, which aim()
 * uses to predict where the basket will be.
 */
#include "games/score_it/ScoreItBot.h"

#include <cmath>

#include "games/score_it/Basket.h"
#include "games/score_it/ScoreitGameManager.h"
#include "games/score_it/TheBall.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::score_it {

using platform::Vec2;

namespace {
constexpr float kDegToRad = 0.017453293f;
constexpr float kDragWorldLength = 2.4f;  // world units of drag: past the fire distance
constexpr float kDragSeconds = 0.12f;
constexpr float kAngleStep = 0.25f;  // degrees tried between the clamp limits

Vec2 xy(platform::Vec3 v) {
  return {v.x, v.y};
}
}  // namespace

// Tries angles in steps and keeps the one landing closest to the moving target. If none reaches
// the target's height, it returns 90, straight up.
float ScoreItBot::aim(Vec2 ball, Vec2 target, Vec2 target_velocity, float speed, float gravity) const {
  float best = 90.0f;
  float best_miss = 1e9f;
  for (float deg = TheBall::kMinAngle; deg <= TheBall::kMaxAngle + 1e-3f; deg += kAngleStep) {
    const float vx = speed * std::cos(deg * kDegToRad);
    const float vy = speed * std::sin(deg * kDegToRad);
    // Negative when the shot peaks below the target. With vy 18.37, gravity 19.62 and a rise of
    // 6.3, it is about 90.2, so the ball comes down through that height after about 1.42 seconds.
    const float disc = vy * vy - 2.0f * gravity * (target.y - ball.y);
    if (disc < 0.0f) continue;
    const float t = (vy + std::sqrt(disc)) / gravity;  // coming down through the target's height
    const float miss = std::abs(ball.x + vx * t - (target.x + target_velocity.x * t));
    if (miss < best_miss) {
      best_miss = miss;
      best = deg;
    }
  }
  return best;
}

void ScoreItBot::decide(float dt) {
  platform::Scene* s = scene();
  auto* game = device().instances().get<ScoreitGameManager>();
  auto* shooter = s ? s->find_component<TheBall>() : nullptr;
  auto* basket = s ? s->find_component<Basket>() : nullptr;
  if (!game || !shooter || !basket || game->State != GameState::Playing) {
    aimed_ = {};
    basket_seen_ = false;
    return;
  }
  platform::GameObject* net = s->find("Success");
  const Vec2 target = xy(net ? net->transform().position() : basket->transform().position());
  // Needs two sightings in a row; the first after a reset has no valid previous position to
  // subtract.
  if (basket_seen_ && dt > 0.0f) basket_velocity_ = (target - last_basket_) / dt;
  last_basket_ = target;
  basket_seen_ = true;

  platform::GameObject* ball = shooter->Ball.get();
  const double now = device().time().unscaled_time;
  if (!ball) return;
  // A different ball restarts the reaction delay, so it is taken once per ball.
  if (aimed_.get() != ball) {
    aimed_ = ball->ref();
    shoot_at_ = now + reaction();
    return;
  }
  if (now < shoot_at_) return;
  // Set before the checks below, so an attempt that returns early also waits.
  shoot_at_ = now + 1.0;  // a drag that did not fire gets another go after a second

  const auto* body = ball->get_component<platform::Rigidbody2D>();
  const auto* physics = device().subsystem<platform::Physics2D>();
  if (!body || !physics || body->mass <= 0.0f) return;
  // Launch speed from the force acting for one fixed step: force times step over mass.
  const float speed = shooter->force * platform::Time::kFixedDeltaTime / body->mass;
  const float gravity = std::abs(physics->gravity().y) * body->gravity_scale;
  const Vec2 from = xy(ball->transform().position());
  float deg = aim(from, target, basket_velocity_, speed, gravity);
  // The error is added after the search, so the final angle can fall outside the limits aim()
  // searched.
  deg += normal(0.0f, mistake() ? mistake_error : aim_error);
  const Vec2 to = from + kDragWorldLength * Vec2{std::cos(deg * kDegToRad), std::sin(deg * kDegToRad)};
  Vec2 screen_from{0.0f}, screen_to{0.0f};
  if (!hands().screen_point({from.x, from.y, 0.0f}, screen_from) ||
      !hands().screen_point({to.x, to.y, 0.0f}, screen_to)) {
    return;
  }
  hands().drag(screen_from, screen_to, kDragSeconds);
}

}  // namespace qb::games::score_it
