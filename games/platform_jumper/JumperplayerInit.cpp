#include "games/platform_jumper/JumperplayerInit.h"

#include <cmath>

#include "games/platform_jumper/CamerFolloePlatforms.h"
#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::platform_jumper {

namespace {
// A copy rising or falling faster than this (units per second) shows its jump picture.
constexpr float kShownJumpSpeed = 0.5f;
}  // namespace

void JumperplayerInit::start() {
  last_y_ = transform().position().y;
  auto* v = game_object().get_component<platform::NetworkView>();
  owner_ = !v || v->is_mine();
  if (!owner_) return;
  if (auto* c = col.get()) c->set_enabled(true);
  if (auto* body = rb.get()) body->body_type = platform::RigidbodyType2D::Dynamic;
  if (PlayerJumper* p = player.get()) {
    p->set_enabled(true);
    if (auto* g = instance<GameManagerPlatformJumper>()) g->jumper = p->ref<PlayerJumper>();
  }
  if (auto* camera = instance<CamerFolloePlatforms>()) camera->target = game_object().ref();
}

void JumperplayerInit::update() {
  if (owner_) return;
  // The other player's copy has no physics of its own: its jump picture follows the synced motion.
  const float y = transform().position().y;
  const float dt = device().time().delta_time;
  if (dt > 0.0f) {
    if (auto* a = game_object().get_component<platform::Animator>()) {
      a->set_bool("jump", std::fabs(y - last_y_) / dt > kShownJumpSpeed);
    }
  }
  last_y_ = y;
}

}  // namespace qb::games::platform_jumper
