/*
 * Runs a ball from waiting to destroyed. start() looks up the physics and animation parts and
 * records the picture's layers for later frames. Fire() turns the collider off and lets update()
 * shrink the picture; the first downward velocity turns the collider back on, so a shot ball can
 * touch things again. Any collision clears isPerfect, which on_trigger_enter() reads to choose the
 * points, and end then keeps update() and later triggers from acting.
 */
#include "games/score_it/Ball.h"

#include <algorithm>
#include <cmath>

#include "games/score_it/ScoreitGameManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"
#include "shell/ProfileKeys.h"
#include "shell/SoundManager.h"

namespace qb::games::score_it {

void Ball::start() {
  IsMP = shell::online(device().settings());
  if (auto* rb = game_object().get_component<platform::Rigidbody2D>()) rig = rb->ref<platform::Rigidbody2D>();
  if (auto* a = game_object().get_component<platform::Animator>()) anim = a->ref<platform::Animator>();
  if (auto* c = game_object().get_component<platform::CircleCollider2D>()) {
    coll = c->ref<platform::CircleCollider2D>();
    radius_at_full_scale_ = c->radius;
    c->set_enabled(true);
  }
  // Needs radius_at_full_scale_ from above: a picture starting at scale 0.8 shrinks the collider
  // at once, while one at scale 1 leaves the radius as built.
  collider_follows_picture();
  if (auto* p = Ballsprite.get()) {
    auto* main = p->get_component<platform::SpriteRenderer>();
    const int base = main ? main->sorting_order : 0;
    // Walks the whole tree under the picture with a stack. With Ballsprite at order 5, a child at
    // 7 is stored as offset 2, so the layers keep their stacking when the base order changes.
    std::vector<platform::GameObject*> pending{p};
    while (!pending.empty()) {
      platform::GameObject* o = pending.back();
      pending.pop_back();
      for (auto* s : o->get_components<platform::SpriteRenderer>()) {
        layers_.push_back({s->ref<platform::SpriteRenderer>(), s->sorting_order - base});
      }
      for (platform::Transform* c : o->transform().children()) pending.push_back(&c->game_object());
    }
  }
}

void Ball::update() {
  if (end) return;
  if (fire) {
    if (auto* p = Ballsprite.get()) {
      platform::Transform& t = p->transform();
      // The clamp stops a long frame from overshooting scaleTo: at speed 3, a 1/60 s frame closes
      // 0.05 of the remaining gap and a 0.5 s frame closes all of it.
      const float step = std::clamp(speed * device().time().delta_time, 0.0f, 1.0f);
      t.set_local_scale(t.local_scale() + (scaleTo - t.local_scale()) * step);
    }
    collider_follows_picture();
  }
  auto* rb = rig.get();
  if (rb && rb->velocity().y < 0.0f) {
    if (auto* c = coll.get()) c->set_enabled(true);
    draw_behind_the_rim();
  }
}

// Falling, the ball is beyond the rim's front: its picture goes to order 0, under the rim and net.
void Ball::draw_behind_the_rim() {
  for (const Layer& l : layers_) {
    if (auto* s = l.sprite.get()) s->sorting_order = kFallingSortingOrder + l.offset;
  }
}

// The ball is as big as its picture: the collider shrinks with it, so the waiting ball is easy to
// tap and the falling one fits the basket as drawn.
void Ball::collider_follows_picture() {
  auto* c = coll.get();
  auto* p = Ballsprite.get();
  if (!c || !p) return;
  const float s = p->transform().local_scale().x;
  if (s == picture_scale_) return;
  picture_scale_ = s;
  c->radius = radius_at_full_scale_ * s;
}

void Ball::on_collision_enter(const platform::Collision&) {
  if (!bounceSound.empty()) {
    const auto i = static_cast<size_t>(device().random().range(0, static_cast<int>(bounceSound.size())));
    shell::SoundManager::PlaySfx(device(), bounceSound[i], bounceSoundVolume);
  }
  // Cleared even when there is no sound to play; nothing in this class sets it back, so one touch
  // is enough.
  isPerfect = false;
}

void Ball::on_tap() {
  touchTheBall = true;
}

void Ball::on_trigger_enter(const platform::Collision& c) {
  platform::GameObject* other = c.other.get();
  if (end || !other) return;
  const bool success = other->compare_tag("Success");
  if (!success && !other->compare_tag("Fail")) return;
  // Only a ball coming down from above counts.
  if (transform().position().y < other->transform().position().y) return;

  if (success) {
    if (isPerfect) {
      award(kPerfectPoints);
      shell::SoundManager::PlaySfx(device(), perfectSound, perfectSoundVolume);
    } else {
      award(kPoints);
    }
  } else {
    // Stays off, because end makes update() return before the falling check could turn it on
    // again.
    if (auto* col = coll.get()) col->set_enabled(false);
    // A miss lands on the court's far edge: a small hop there while it shrinks away, rather than
    // dropping on through the floor.
    if (auto* rb = rig.get()) {
      // A ball landing at (2, -5) leaves at (0.6, 1).
      const platform::Vec2 v = rb->velocity();
      rb->set_velocity({v.x * kLandingKeep, std::abs(v.y) * kLandingHop});
    }
  }
  if (auto* a = anim.get()) a->set_trigger("disappear");
  // The delay leaves the disappear animation time to play; end, set below, keeps the ball from
  // scoring again meanwhile.
  device().destroy(game_object(), kEndSeconds);
  end = true;
}

void Ball::award(int points) {
  auto* game = instance<ScoreitGameManager>();
  if (!game) return;
  if (!IsMP) {
    game->AddScore(points);
    return;
  }
  game->AddScoreMP(game->match_player_number(), points);
}

void Ball::Fire() {
  fire = true;
  if (auto* c = coll.get()) c->set_enabled(false);
}

void Ball::ChangeSprite(const std::string& sprite) {
  auto* p = Ballsprite.get();
  if (!p) return;
  if (auto* s = p->get_component<platform::SpriteRenderer>()) s->sprite = sprite;
}

}  // namespace qb::games::score_it
