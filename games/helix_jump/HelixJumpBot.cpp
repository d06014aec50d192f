#include "games/helix_jump/HelixJumpBot.h"

#include <algorithm>
#include <cmath>

#include "games/helix_jump/GameManagerHelixJump.h"
#include "games/helix_jump/HilexJumpPlatform.h"
#include "games/helix_jump/HilexROD.h"
#include "games/helix_jump/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"

namespace qb::games::helix_jump {

using namespace qb::platform;

namespace {
constexpr Vec2 kDragFrom{360.0f, 760.0f};  // inside the swipe area, reference units
constexpr float kMaxTravel = 320.0f;       // a drag stays on the screen

float wrap180(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

// Angle about the y axis of a world direction, from +x towards +z, degrees.
float angle_of(Vec3 v) {
  return std::atan2(v.z, v.x) * kRad2Deg;
}
}  // namespace

HelixJumpBot::HelixJumpBot() {
  tuning.reaction_min = 0.28f;
  tuning.reaction_max = 0.64f;
  tuning.error_rate = 0.22f;
}

bool HelixJumpBot::needed_turn(Device& device, float& degrees, int& platform_index) {
  degrees = 0.0f;
  platform_index = -1;
  auto* game = device.instances().get<GameManagerHelixJump>();
  auto* rod = device.instances().get<HilexROD>();
  GameObject* ball = game ? game->ball() : nullptr;
  if (!ball || !rod) return false;
  const Vec3 at = ball->transform().position();
  // The highest platform under the ball.
  HilexJumpPlatform* next = nullptr;
  float next_y = -1e30f;
  for (const Ref<HilexJumpPlatform>& p : rod->Platforms) {
    HilexJumpPlatform* platform = p.get();
    if (!platform) continue;
    const float y = platform->transform().position().y;
    if (y < at.y && y > next_y) {
      next = platform;
      next_y = y;
    }
  }
  if (!next || next->Islastplatform) return false;
  platform_index = next->PlatformNumberl;
  // The gap is centred on the platform's own +x. Turning the rod by +d moves every point of the
  // tower by -d about the axis (angles from +x towards +z), so the gap needs d = gap - ball.
  const float gap = angle_of(next->transform().rotation() * Vec3{1.0f, 0.0f, 0.0f});
  degrees = wrap180(gap - angle_of(at));
  return true;
}

void HelixJumpBot::decide(float) {
  auto* game = device().instances().get<GameManagerHelixJump>();
  auto* rod = device().instances().get<HilexROD>();
  if (!game || !rod || !game->scoring_open() || !visible(kSwipeControllerName)) {
    act_at_ = -1.0;
    planned_for_ = -1;
    return;
  }
  float turn = 0.0f;
  int index = -1;
  if (!needed_turn(device(), turn, index) || std::abs(turn) < kAlignedDegrees) {
    act_at_ = -1.0;
    return;
  }
  const double now = device().time().unscaled_time;
  if (act_at_ < 0.0 || index != planned_for_) {
    // It sees the platform, then acts a little later.
    act_at_ = now + reaction();
    planned_for_ = index;
    return;
  }
  if (now < act_at_) return;
  act_at_ = -1.0;

  // A human drag: it overshoots a little more often than it falls short.
  float aim = turn * (1.0f + normal(0.1f, 0.22f));
  if (mistake()) aim = random().value() < 0.5f ? -0.6f * turn : 0.3f * turn;
  if (rod->RodRotationSpeed == 0.0f) return;
  float travel = aim / rod->RodRotationSpeed * Input::kPointerAxisUnits;
  travel = std::clamp(travel, -kMaxTravel, kMaxTravel);
  hands().drag(kDragFrom, {kDragFrom.x + travel, kDragFrom.y}, kDragSeconds);
}

}  // namespace qb::games::helix_jump
