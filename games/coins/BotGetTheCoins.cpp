#include "games/coins/BotGetTheCoins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "games/coins/Coin_GetTheCoins.h"
#include "games/coins/DiscGetthecoins.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace qb::games::coins {

namespace {
constexpr float kSafeRadius = 2.2f;   // beyond this the ball is pulled back toward the centre
constexpr float kVelocityDamping = 0.9f;  // seconds of the ball's velocity to cancel
constexpr float kTiltPerUnit = 9.0f;  // degrees of tilt wanted per unit of wanted pull
constexpr float kMaxTilt = 13.0f;     // degrees
constexpr float kStickGain = 0.15f;   // stick per degree of tilt still to go

// Angle in degrees wrapped to [-180, 180).
float signed_degrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

BotGetTheCoins::BotGetTheCoins() {
  tuning.reaction_min = 0.25f;
  tuning.reaction_max = 0.6f;
  tuning.error_rate = 0.27f;
}

void BotGetTheCoins::decide(float dt) {
  since_last_look_ += dt;
  wait_ -= dt;
  if (wait_ > 0.0f) return;
  const float period = reaction();
  wait_ = period;

  platform::GameObject* ball = visible("Ball");
  platform::GameObject* disc = visible("Disc");
  if (!ball || !disc) {
    seen_ball_ = false;
    return;
  }
  const platform::Vec3 at = ball->transform().position();
  platform::Vec3 velocity{0.0f};
  if (seen_ball_ && since_last_look_ > 0.0f) velocity = (at - last_ball_) / since_last_look_;
  last_ball_ = at;
  seen_ball_ = true;
  since_last_look_ = 0.0f;

  // The coins it can see (a collected one is hidden until it comes back).
  std::vector<platform::Vec3> coins;
  if (platform::Scene* s = scene()) {
    for (const Coin_GetTheCoins* c : s->find_components<Coin_GetTheCoins>(false)) {
      if (c->collectable()) coins.push_back(c->transform().position());
    }
  }
  if (mistake()) wrong_coin_ = coins.empty() ? -1 : random().range(0, static_cast<int>(coins.size()));
  platform::Vec2 pull{0.0f};
  const platform::Vec2 ball_xz{at.x, at.z};
  if (!coins.empty()) {
    platform::Vec2 target{0.0f};
    if (wrong_coin_ >= 0 && wrong_coin_ < static_cast<int>(coins.size())) {
      target = {coins[static_cast<size_t>(wrong_coin_)].x, coins[static_cast<size_t>(wrong_coin_)].z};
    } else {
      float best = std::numeric_limits<float>::max();
      for (const auto& c : coins) {
        const float d = glm::length(platform::Vec2{c.x, c.z} - ball_xz);
        if (d < best) {
          best = d;
          target = {c.x, c.z};
        }
      }
    }
    pull = target - ball_xz;
    if (glm::length(pull) < 0.3f) wrong_coin_ = -1;
  }
  pull -= kVelocityDamping * platform::Vec2{velocity.x, velocity.z};
  const float r = glm::length(ball_xz);
  if (r > kSafeRadius) pull -= (r - kSafeRadius) * 3.0f * (ball_xz / r);

  // Tilt wanted: the ball runs toward +x for a positive roll and toward +z for a positive pitch.
  const platform::Vec3 euler = platform::euler_deg_from_quat(disc->transform().rotation());
  const float roll_now = -signed_degrees(euler.z);
  const float pitch_now = signed_degrees(euler.x);
  const float roll_wanted = std::clamp(pull.x * kTiltPerUnit, -kMaxTilt, kMaxTilt);
  const float pitch_wanted = std::clamp(pull.y * kTiltPerUnit, -kMaxTilt, kMaxTilt);
  platform::Vec2 stick{std::clamp((roll_wanted - roll_now) * kStickGain, -1.0f, 1.0f),
                       std::clamp((pitch_wanted - pitch_now) * kStickGain, -1.0f, 1.0f)};
  // A clumsy moment: the push overshoots.
  if (mistake()) stick *= normal(1.8f, 0.4f);
  hands().joystick(DiscGetthecoins::kJoystickName, glm::clamp(stick, platform::Vec2{-1.0f}, platform::Vec2{1.0f}),
                   period);
}

}  // namespace qb::games::coins
