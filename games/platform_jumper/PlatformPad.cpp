/*
 * Draws a platform's motion on the device that owns its network view, sends it to all devices and
 * moves the platform on the master client alone. The path runs from InitPad through the RPC to
 * StatsRecieved, which checks and stores the numbers, then to StartPlatform and the shuttle
 * routine. Contacts take a separate path: touch decides whether a character has landed and hands
 * it to PlayerJumper::land_on, and the exit contact undoes that through leave.
 */
#include "games/platform_jumper/PlatformPad.h"

#include <algorithm>
#include <cmath>

#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"

namespace qb::games::platform_jumper {

namespace {
// Without a network service or outside a room, this device counts as the master, so platforms move
// there too.
bool master_or_alone(const platform::Device& d) {
  const auto* n = d.subsystem<platform::NetworkService>();
  return !n || !n->in_room() || n->is_master_client();
}
}  // namespace

void PlatformPad::awake() {
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("StatsRecieved", this, &PlatformPad::StatsRecieved);
  }
}

void PlatformPad::InitPad() {
  auto* v = game_object().get_component<platform::NetworkView>();
  if (!v || !v->is_mine()) return;
  platform::Random& r = device().random();
  stats.Speed = r.range(MinSpeed, MaxSpeed);
  // A missing end marker is replaced by the platform's own x.
  const float left = xMin ? xMin->transform().position().x : transform().position().x;
  const float right = XMax ? XMax->transform().position().x : transform().position().x;
  stats.StatingPosition = r.range(left, right);
  stats.InitialMove = r.range(1, 3);
  v->rpc("StatsRecieved", platform::RpcTarget::All, stats.Speed, stats.StatingPosition, stats.InitialMove);
}

void PlatformPad::StatsRecieved(float speed, float StartAtX, int initialMove) {
  auto* v = game_object().get_component<platform::NetworkView>();
  auto* n = device().subsystem<platform::NetworkService>();
  const int sender = v ? v->last_sender() : 0;
  // A sender of 0 or a pad without a view passes as the owner.
  const bool from_owner =
      !v || sender == 0 || (n && sender == n->local_actor() && v->is_mine()) || sender == v->owner_actor();
  // NaN fails both range comparisons, so without isfinite it would be stored and spoil the
  // platform's position.
  if (!from_owner || !std::isfinite(speed) || speed < 0.0f || speed > kFastestSpeed ||
      !std::isfinite(StartAtX)) {
    log().warn("StatsRecieved({}, {}, {}) from actor {} for platform {} refused", speed, StartAtX,
               initialMove, sender, PlatformNumber);
    return;
  }
  stats = {speed, StartAtX, initialMove};
  if (master_or_alone(device())) StartPlatform();
}

void PlatformPad::StartPlatform() {
  rightwards_ = stats.InitialMove == 1;
  moving_ = true;
  // The old routine has to stop first, or a second call would leave two of them moving the
  // platform at double speed.
  stop_routine("Shuttle");
  start_routine("Shuttle", shuttle());
}

platform::Routine PlatformPad::shuttle() {
  for (;;) {
    const float step = stats.Speed * device().time().delta_time;
    platform::Transform& t = transform();
    platform::Vec3 p = t.position();
    // At most one turn a frame, so a platform whose ends meet stands still instead of spinning.
    for (int turn = 0; turn < 2; ++turn) {
      const float end = rightwards_ ? (XMax ? XMax->transform().position().x : p.x)
                                    : (xMin ? xMin->transform().position().x : p.x);
      const bool short_of_end = rightwards_ ? p.x < end : p.x > end;
      if (short_of_end) {
        // The step is cut at the end and the rest of it dropped. With ends at 0 and 10, x at 9.95
        // and a step of 0.1, the platform stops at 10; next frame it turns and moves to 9.9.
        p.x = rightwards_ ? std::min(end, p.x + step) : std::max(end, p.x - step);
        t.set_position(p);
        break;
      }
      rightwards_ = !rightwards_;
    }
    co_await platform::next_frame();
  }
}

float PlatformPad::top() const {
  const float y = transform().position().y;
  if (const auto* box = game_object().get_component<platform::BoxCollider2D>()) {
    // Half the box height is scaled: a box 0.4 high at y scale 0.5 adds 0.1. The absolute value
    // keeps the top above the centre when the scale is negative.
    return y + box->offset.y + 0.5f * box->size.y * std::fabs(transform().lossy_scale().y);
  }
  return y;
}

PlayerJumper* PlatformPad::jumper_of(const platform::Collision& c) {
  platform::GameObject* other = c.other.get();
  if (!other) return nullptr;
  PlayerJumper* p = other->get_component<PlayerJumper>();
  // A character whose PlayerJumper is switched off counts as none, so it neither scores nor rides.
  return p && p->is_active_and_enabled() ? p : nullptr;
}

void PlatformPad::on_collision_enter(const platform::Collision& c) {
  touch(c);
}

// Touches that persist are looked at every physics step: a character that landed with speed
// left (or slid onto the top) stands, and can jump, as soon as it is at rest.
void PlatformPad::on_collision_stay(const platform::Collision& c) {
  touch(c);
}

void PlatformPad::touch(const platform::Collision& c) {
  PlayerJumper* p = jumper_of(c);
  if (!p) return;
  // Only a touch from above is a landing: a bump against the underside or a side scores nothing.
  if (p->transform().position().y < top()) return;
  const bool at_rest = p->at_rest();
  if (at_rest) p->IsGrounded = true;
  // Stay contacts come here repeatedly, so this test keeps the score from being sent again at
  // every step. Landing does not wait for rest, but the jump and the win do.
  if (p->standing_on() != this) p->land_on(*this);
  if (IsLastplatform && at_rest) {
    if (auto* g = instance<GameManagerPlatformJumper>()) g->GameEnded(p->PlayerID);
  }
}

void PlatformPad::on_collision_exit(const platform::Collision& c) {
  PlayerJumper* p = jumper_of(c);
  // When the character has already landed on another platform, a late exit from this one must not
  // detach it from there.
  if (p && p->standing_on() == this) p->leave(*this);
}

}  // namespace qb::games::platform_jumper
