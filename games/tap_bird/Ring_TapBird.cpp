#include "games/tap_bird/Ring_TapBird.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::games::tap_bird {

void Ring_TapBird::awake() {
  // The course is laid before the start of its match reaches either device, so it would belong to
  // the match before and go with it; the generator replaces the course itself at each start.
  game_object().set_outlives_scopes(true);
  if (auto* v = game_object().get_component<platform::NetworkView>())
    v->register_rpc("LasRing", this, &Ring_TapBird::LasRing);
}

void Ring_TapBird::collect() {
  IsCollected = true;
  for (auto* s : game_object().get_components<platform::SpriteRenderer>()) s->color.a = kCollectedAlpha;
}

void Ring_TapBird::LasRing() {
  auto* v = game_object().get_component<platform::NetworkView>();
  if (v && !v->is_mine() && v->last_sender() != v->owner_actor()) {
    log().warn("LasRing ignored: not from the ring's owner");
    return;
  }
  isLastRing = true;
}

}  // namespace qb::games::tap_bird
