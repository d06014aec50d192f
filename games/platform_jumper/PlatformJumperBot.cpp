#include "games/platform_jumper/PlatformJumperBot.h"

#include <algorithm>
#include <cmath>

#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/PlatformPad.h"
#include "games/platform_jumper/Platforms.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::platform_jumper {

namespace {
constexpr float kStep = 0.02f;          // the physics step: a jump's push lasts one
constexpr float kClearance = 0.1f;      // units kept between the head and a platform passing over it
constexpr float kLandMargin = 0.35f;    // units of platform kept under the feet at the landing
constexpr float kSteerDeadZone = 0.2f;  // units off the platform's centre it lets be
constexpr float kSteerHold = 0.06f;     // seconds a steering key is held
constexpr double kRetry = 0.25;         // seconds before it looks again when no moment works

struct Half {
  float w = 0.0f;
  float h = 0.0f;
};
Half half_size(const platform::GameObject& o) {
  if (const auto* b = o.get_component<platform::BoxCollider2D>()) return {0.5f * b->size.x, 0.5f * b->size.y};
  return {};
}
}  // namespace

PlatformJumperBot::PlatformJumperBot() {
  tuning.reaction_min = 0.3f;
  tuning.reaction_max = 0.7f;
  tuning.error_rate = 0.25f;
}

void PlatformJumperBot::observe() {
  const auto* pads = device().instances().get<Platforms>();
  if (!pads) return;
  for (const auto& r : pads->Pads) {
    const PlatformPad* p = r.get();
    if (!p) continue;
    const float x = p->transform().position().x;
    auto it = last_x_.find(p->PlatformNumber);
    if (it != last_x_.end() && std::fabs(x - it->second) > 1e-4f) {
      direction_[p->PlatformNumber] = x > it->second ? 1.0f : -1.0f;
    }
    last_x_[p->PlatformNumber] = x;
  }
}

float PlatformJumperBot::pad_x(const PlatformPad& pad, float t) const {
  const float x0 = pad.transform().position().x;
  const float a = pad.xMin ? pad.xMin->transform().position().x : x0;
  const float b = pad.XMax ? pad.XMax->transform().position().x : x0;
  const float span = b - a;
  if (span <= 0.0f || pad.stats.Speed <= 0.0f) return x0;  // a platform that stands
  auto it = direction_.find(pad.PlatformNumber);
  const float dir = it != direction_.end() ? it->second : (pad.stats.InitialMove == 1 ? 1.0f : -1.0f);
  // Unfolded onto a loop of length 2 x span: going right on the first half, left on the second.
  const float loop = 2.0f * span;
  const float along = std::clamp(x0 - a, 0.0f, span);
  float phase = dir > 0.0f ? along : loop - along;
  phase = std::fmod(phase + pad.stats.Speed * t, loop);
  if (phase < 0.0f) phase += loop;
  return a + (phase <= span ? phase : loop - phase);
}

float PlatformJumperBot::jump_time(const PlayerJumper& me, const PlatformPad& standing,
                                   const PlatformPad& next, float earliest) const {
  const platform::Rigidbody2D* body = me.rb.get();
  const auto* physics = device().subsystem<platform::Physics2D>();
  if (!body || !physics) return -1.0f;
  const float g = std::fabs(physics->gravity().y) * body->gravity_scale;
  const float mass = body->mass > 0.0f ? body->mass : 1.0f;
  const float v0 = me.JumpForce * kStep / mass - g * kStep;
  if (g <= 0.0f || v0 <= 0.0f) return -1.0f;
  const Half mine = half_size(me.game_object());
  const Half pad = half_size(next.game_object());
  const float rise = next.top() - standing.top();  // feet from this top to the next
  const float apex = v0 * v0 / (2.0f * g);
  if (apex <= rise + 0.05f) return -1.0f;
  // Feet height over this top at time t: v0 t - g t^2 / 2. The head reaches the next platform's
  // underside at t_head, the feet clear its top at t_clear (rising) and come down on it at t_land.
  const auto when = [&](float h, bool falling) {
    const float d = std::sqrt(std::max(0.0f, v0 * v0 - 2.0f * g * h));
    return (v0 + (falling ? d : -d)) / g;
  };
  const float t_head = when(std::max(0.0f, rise - 2.0f * pad.h - 2.0f * mine.h), false);
  const float t_clear = when(rise, false);
  const float t_land = when(rise, true);
  const float touching = pad.w + mine.w;
  const float me_x = me.transform().position().x;
  const float standing_x = standing.transform().position().x;
  for (float tau = earliest; tau <= earliest + kLookAhead; tau += kStep) {
    // Carried by its own platform until it jumps.
    const float x = me_x + (pad_x(standing, tau) - standing_x);
    if (std::fabs(x - pad_x(next, tau + t_land)) > touching - kLandMargin) continue;
    bool bumps = false;
    for (float t = t_head; t <= t_clear && !bumps; t += kStep) {
      bumps = std::fabs(x - pad_x(next, tau + t)) < touching + kClearance;
    }
    if (!bumps) return tau;
  }
  return -1.0f;
}

void PlatformJumperBot::steer(const PlayerJumper& me) {
  const auto* pads = device().instances().get<Platforms>();
  const PlatformPad* target = pads ? pads->pad(aim_) : nullptr;
  const platform::Rigidbody2D* body = me.rb.get();
  if (!target || !body || body->velocity().y >= 0.0f) return;
  const Half mine = half_size(me.game_object());
  if (me.transform().position().y - mine.h < target->top()) return;  // below it already: missed
  const float dx = target->transform().position().x - me.transform().position().x;
  if (std::fabs(dx) < kSteerDeadZone) return;
  hands().key(dx < 0.0f ? "left" : "right", kSteerHold);
}

void PlatformJumperBot::decide(float) {
  auto* game = device().instances().get<GameManagerPlatformJumper>();
  if (!game || !scene() || !game->race_open() || !visible("Game_play_screen")) {
    jump_at_ = -1.0;
    return;
  }
  observe();
  PlayerJumper* me = game->jumper.get();
  const auto* pads = device().instances().get<Platforms>();
  if (!me || !pads) return;
  const double now = device().time().unscaled_time;
  PlatformPad* standing = me->standing_on();
  if (!standing || !me->IsGrounded) {
    jump_at_ = -1.0;
    if (steering_) steer(*me);
    return;
  }
  const PlatformPad* next = pads->pad(standing->PlatformNumber + 1);
  if (!next) return;  // on the goal
  if (jump_at_ < 0.0 || aim_ != next->PlatformNumber) {
    if (now < look_again_) return;
    const float tau = jump_time(*me, *standing, *next, reaction());
    if (tau < 0.0f) {
      look_again_ = now + kRetry;
      return;
    }
    aim_ = next->PlatformNumber;
    jump_at_ = now + tau;
    steering_ = true;
    if (mistake()) {
      // Mistimed, or not steered: the kind of slip that makes it fall back or bump its head.
      if (random().value() < 0.5f) {
        jump_at_ = std::max(now, jump_at_ + static_cast<double>(normal(0.0f, 0.3f)));
      } else {
        steering_ = false;
        jump_at_ = std::max(now, jump_at_ + static_cast<double>(normal(0.0f, 0.15f)));
      }
    }
    return;
  }
  if (now >= jump_at_) {
    hands().key("space", 0.05f);
    jump_at_ = -1.0;
  }
}

}  // namespace qb::games::platform_jumper
