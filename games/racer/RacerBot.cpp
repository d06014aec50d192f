#include "games/racer/RacerBot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "games/racer/CarController.h"
#include "games/racer/GameManager_Racer.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::racer {

namespace {
constexpr float kRad2Deg = 1.0f / platform::kDeg2Rad;
constexpr float kHoldShare = 0.3f;  // of a reaction delay, how long one stick position is held
constexpr float kShortestHold = 0.06f;
constexpr float kLongestHold = 0.25f;

// Signed angle in degrees from a to b (positive: b is to the left of a).
float angle_between(platform::Vec2 a, platform::Vec2 b) {
  return std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)) * kRad2Deg;
}
}  // namespace

RacerBot::RacerBot() {
  tuning.reaction_min = 0.3f;
  tuning.reaction_max = 0.65f;
  tuning.error_rate = 0.3f;
}

CarController* RacerBot::own_car() const {
  if (!scene()) return nullptr;
  for (CarController* c : scene()->find_components<CarController>()) {
    if (c->is_mine()) return c;
  }
  return nullptr;
}

bool RacerBot::gate_centre(int number, platform::Vec2& at) const {
  const std::string name = number >= CarController::kAllPassed ? "FinishLine" : "Checkpoint_" + std::to_string(number);
  const platform::GameObject* g = visible(name);
  if (!g) return false;
  const platform::Vec3 p = g->transform().position();
  at = {p.x, p.y};
  return true;
}

void RacerBot::decide(float) {
  auto* game = device().instances().get<GameManager_Racer>();
  CarController* car = own_car();
  if (!game || !car || !game->driving_open() || !car->rb.get()) {
    aiming_at_ = 0;
    stuck_for_ = reverse_for_ = 0.0f;
    return;
  }
  const platform::Rigidbody2D& body = *car->rb.get();
  const platform::Vec2 at = body.position();
  const platform::Vec2 velocity = body.velocity();
  const float speed = glm::length(velocity);
  const platform::Vec2 ahead = car->forward();
  const float hold = std::clamp(kHoldShare * reaction(), kShortestHold, kLongestHold);

  // Backing out of a wall.
  if (reverse_for_ > 0.0f) {
    reverse_for_ -= hold;
    hands().joystick(CarController::kJoystickName, {reverse_steer_, -1.0f}, hold);
    return;
  }

  const int next = car->CurrentCheckPoint;
  platform::Vec2 target;
  if (!gate_centre(next, target)) return;
  platform::Vec2 after;
  if (!gate_centre(next >= CarController::kAllPassed ? 1 : next + 1, after)) after = target;
  if (next != aiming_at_) {
    aiming_at_ = next;
    wide_ = mistake();
  }

  const platform::Vec2 to_target = target - at;
  const float distance = glm::length(to_target);
  const float error = distance > 1.0e-3f ? angle_between(ahead, to_target) : 0.0f;
  // Positive stick turns right (clockwise), so a target to the left wants a negative one.
  const float gain = wide_ ? 0.55f : 1.0f;
  float h = std::clamp(-error / kFullLockDegrees, -1.0f, 1.0f) * gain;

  // The bend at the target: how far the road turns from the approach to the way out.
  const float bend = distance > 1.0e-3f && glm::length(after - target) > 1.0e-3f
                         ? std::fabs(angle_between(to_target, after - target))
                         : 0.0f;
  const float wanted = bend > 30.0f ? kCornerSpeed * std::sqrt(90.0f / std::max(bend, 45.0f)) : 1.0e3f;
  const float braking_distance = std::max(0.0f, speed * speed - wanted * wanted) / 12.0f + 0.8f;
  float v = 1.0f;
  if (!wide_ && distance < braking_distance && speed > wanted) v = -0.6f;
  if (std::fabs(error) > 70.0f && speed > kCornerSpeed) v = std::min(v, 0.0f);

  if (speed < kStuckSpeed) {
    stuck_for_ += hold;
  } else {
    stuck_for_ = 0.0f;
  }
  if (stuck_for_ > kStuckSeconds) {
    stuck_for_ = 0.0f;
    reverse_for_ = kReverseSeconds;
    // Backwards the steering is mirrored: this turns the nose towards the target.
    reverse_steer_ = error > 0.0f ? 1.0f : -1.0f;
  }
  hands().joystick(CarController::kJoystickName, {h, v}, hold);
}

}  // namespace qb::games::racer
