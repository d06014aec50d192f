/*
 * Turns a tap on a balloon into one pop and one report to GamePlay. Offline, the tap pops the
 * balloon directly; online, it only sends an RPC, and the pop runs when that call arrives on each
 * device. Both paths meet in pop, where `popped_` lets the first call through, and the callback
 * given to pop does the scoring once the animation has ended. Colour and rise time of a networked
 * balloon also arrive by RPC and are checked before GamePlay applies them.
 */
#include "games/balloon_pop/Balloon.h"

#include <algorithm>
#include <cmath>

#include "games/balloon_pop/GamePlay.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/tween/Tweens.h"

namespace qb::games::balloon_pop {

using platform::GameObject;
using platform::SpriteRenderer;

namespace {

constexpr float kPoppedLarge = 1.2f;  // child 0 swells to this scale, then shrinks
constexpr float kPoppedSmall = 0.8f;
constexpr float kLongestRise = 60.0f;  // seconds; longer rise times from the network are refused

// Accepts null so that a missing child can be passed straight in.
SpriteRenderer* picture_of(const platform::Transform* t) {
  return t ? t->game_object().get_component<SpriteRenderer>() : nullptr;
}

void show_picture(SpriteRenderer* p, const BalloonPicture& picture) {
  if (!p) return;
  p->sprite = picture.sprite;
  p->color = picture.color;
  p->size = picture.size;
}

}  // namespace

GamePlay* Balloon::game() const {
  // The reference set on the template wins; without it the registered GamePlay instance is used.
  // The result may still be null, so callers check it.
  if (GamePlay* g = game_play.get()) return g;
  return instance<GamePlay>();
}

void Balloon::awake() {
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("initMPbaloon", this, &Balloon::initMPbaloon);
    v->register_rpc("Pinth_Balloon_MP", this, &Balloon::Pinth_Balloon_MP);
  }
}

void Balloon::start() {
  // A networked balloon arrives at the scene's root; online it joins the other balloons.
  GamePlay* g = game();
  if (!g || !g->IsMP || !game_object().get_component<platform::NetworkView>()) return;
  if (GameObject* parent = g->ballons_parent.get()) transform().set_parent(&parent->transform());
  // Set after the parent, so the local scale ends at 1 whatever the change of parent did to it.
  transform().set_local_scale(platform::Vec3{1.0f});
}

void Balloon::on_tap() {
  GamePlay* g = game();
  if (popped_ || !g) return;
  if (g->IsMP) {
    auto* v = game_object().get_component<platform::NetworkView>();
    if (!v) return;
    playerNUM = g->local_player_number();
    // `popped_` is not set here but in pop, when the call arrives. A second tap before that may
    // send again, and pop then ignores the repeat.
    v->rpc("Pinth_Balloon_MP", platform::RpcTarget::All, playerNUM);
    return;
  }
  // The callback runs after the animation, when the game may be gone, so it holds a Ref and looks
  // it up again.
  pop(false, [gp = g->ref<GamePlay>()](GameObject& o) {
    if (GamePlay* owner = gp.get()) owner->user_tapped_this_balloon(o);
  });
}

void Balloon::initMPbaloon(int color, float speed) {
  GamePlay* g = game();
  if (!g) return;
  // A colour needs an entry in both lists: with 4 body pictures and 3 popped ones, only 0 to 2
  // pass.
  const auto colours = static_cast<int>(std::min(g->ballon_sp.size(), g->balloon_pintch_sp.size()));
  // The isfinite test is needed because NaN would pass both range comparisons.
  if (color < 0 || color >= colours || !std::isfinite(speed) || speed <= 0.0f || speed > kLongestRise) {
    log().warn("initMPbaloon({}, {}) refused: colour 0 to {} and a rise of 0 to {} s expected", color, speed,
               colours - 1, kLongestRise);
    return;
  }
  g->dress_and_launch(game_object(), color, speed);
}

void Balloon::Pinth_Balloon_MP(int num) {
  if (num != 1 && num != 2) {
    log().warn("Pinth_Balloon_MP: player number {} refused", num);
    return;
  }
  // Both players may tap the same balloon at once: the first pop to arrive plays, and the master
  // client, which counts, scores only the first it receives.
  GamePlay* g = game();
  if (!g) return;
  pop(false, [num, gp = g->ref<GamePlay>()](GameObject& o) {
    if (GamePlay* owner = gp.get()) owner->addScore(num, o);
  });
}

void Balloon::dress(const BalloonPicture& body, const BalloonPicture& popped) {
  show_picture(game_object().get_component<SpriteRenderer>(), body);
  show_picture(picture_of(transform().child(0)), popped);
}

bool Balloon::pop(bool show_opponent_mark, std::function<void(GameObject&)> done) {
  if (popped_) return false;
  // Set before anything else, because `finish` can run inside this call and its callback may lead
  // back to this balloon.
  popped_ = true;
  if (auto* c = game_object().get_component<platform::BoxCollider2D>()) c->set_enabled(false);
  if (auto* p = game_object().get_component<SpriteRenderer>()) p->set_enabled(false);
  platform::Transform* burst = transform().child(0);
  if (auto* p = picture_of(burst)) p->set_enabled(true);
  if (show_opponent_mark) {
    if (auto* p = picture_of(transform().child(1))) p->set_enabled(true);
  }
  // Holds a Ref because the balloon can be destroyed while the burst plays; in that case `done`
  // never runs and nothing is scored.
  auto finish = [self = game_object().ref(), done = std::move(done)] {
    GameObject* o = self.get();
    if (!o) return;
    o->set_active(false);
    if (done) done(*o);
  };
  auto* tweens = device().subsystem<platform::Tweens>();
  if (!tweens || !burst) {
    // With nothing to animate the pop completes at once, so `done` may have destroyed the balloon
    // by the time pop returns.
    finish();
    return true;
  }
  GameObject& b = burst->game_object();
  // Only the child is scaled, and the balloon's own rise is not cancelled, so the burst keeps
  // moving with it.
  tweens
      ->sequence({tweens->scale(b, {kPoppedLarge, kPoppedLarge, 1.0f}, kSwellSeconds),
                  tweens->scale(b, {kPoppedSmall, kPoppedSmall, 1.0f}, kSwellSeconds)})
      .on_complete(std::move(finish));
  return true;
}

}  // namespace qb::games::balloon_pop
