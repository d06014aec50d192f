/*
 * Breaks a ball at its first collision and turns that contact into score. A hit on a character
 * goes to Player_Dodge::GetHit, a ground hit on the master client goes to GameManagerDodge, and
 * destroyBall then removes the ball whatever it touched.
 */
#include "games/dodge/Ball_Dodge.h"

#include "games/dodge/GameManagerDodge.h"
#include "games/dodge/Player_Dodge.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkService.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::games::dodge {

void Ball_Dodge::on_collision_enter(const platform::Collision& collision) {
  if (broken_) return;
  platform::GameObject* other = collision.other.get();
  if (other) {
    if (auto* p = other->get_component<Player_Dodge>()) p->GetHit();
    auto* n = device().subsystem<platform::NetworkService>();
    // Ground points come from the master's copy alone: AddPlayerScore(0) already reaches both
    // devices, so two senders would give two points per ball.
    if (other->compare_tag("Ground") && n && n->is_master_client()) {
      if (auto* g = instance<GameManagerDodge>(); g && g->scoring_open()) g->AddPlayerScore(0);
    }
  }
  destroyBall();
}

void Ball_Dodge::destroyBall() {
  if (broken_) return;
  // Set before the rest, so a further contact or call finds the ball already spent.
  broken_ = true;
  if (auto* s = game_object().get_component<platform::SpriteRenderer>()) s->set_enabled(false);
  if (auto* c = game_object().get_component<platform::CircleCollider2D>()) c->set_enabled(false);
  if (auto* b = game_object().get_component<platform::Rigidbody2D>())
    b->body_type = platform::RigidbodyType2D::Kinematic;
  if (!DestroyEffect.name.empty()) {
    device().instantiate(DestroyEffect, transform().position(), transform().rotation());
  }
  device().destroy(game_object());
}

}  // namespace qb::games::dodge
