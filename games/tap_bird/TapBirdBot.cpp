/*
 * Plays the bird by pressing the same space key a player would. Each decision predicts the bird's
 * height one average reaction ahead and, if that is too low, stores a time for the flap, which a
 * later call carries out.
 */
#include "games/tap_bird/TapBirdBot.h"

#include <algorithm>
#include <limits>

#include "games/tap_bird/Ring_TapBird.h"
#include "games/tap_bird/TapBirdGameplay.h"
#include "games/tap_bird/Tapbird_Player.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace qb::games::tap_bird {

void TapBirdBot::decide(float /*dt*/) {
  auto* game = device().instances().get<TapBirdGameplay>();
  platform::Scene* s = scene();
  // Dropping the planned flap here keeps it from firing at the start of a later flight.
  if (!game || !s || !game->GameStarted || !visible("Game_play_screen")) {
    flap_at_ = -1.0;
    return;
  }
  Tapbird_Player* bird = nullptr;
  for (Tapbird_Player* b : s->find_components<Tapbird_Player>()) {
    if (b->is_mine() && b->flight() == Tapbird_Player::Flight::Flying) bird = b;
  }
  if (!bird) {
    flap_at_ = -1.0;
    return;
  }
  const double now = device().time().unscaled_time;
  if (flap_at_ >= 0.0) {
    if (now < flap_at_) return;
    flap_at_ = -1.0;
    hands().key("space", 0.0f);
    return;
  }
  if (now < looking_at_) return;
  const platform::Vec3 at = bird->transform().position();
  auto* body = bird->rb.get();
  if (!body || body->velocity().y >= 0.0f) return;
  // The next ring ahead that this bird has not flown through yet.
  float ring_y = 0.3f;
  // Finds the nearest uncollected ring, counting one up to 0.1 behind the bird; with none left,
  // ring_y stays 0.3.
  float nearest = std::numeric_limits<float>::max();
  for (Ring_TapBird* r : s->find_components<Ring_TapBird>()) {
    const platform::Vec3 p = r->transform().position();
    if (r->IsCollected || p.x < at.x - 0.1f || p.x - at.x >= nearest) continue;
    nearest = p.x - at.x;
    ring_y = p.y;
  }
  // Where the bird will be once its flap comes: it knows its own usual reaction time.
  const float ahead = 0.5f * (tuning.reaction_min + tuning.reaction_max);
  // Falling at 1 from height 0.5 with 0.5 s ahead gives 0.5 - 0.5 - 0.74 = -0.74. A ring at 0.2
  // sets the limit to max(0.0, -1.8) = 0.0, so a flap is due.
  const float vy = body->velocity().y;
  const float then = at.y + vy * ahead - 0.5f * gravity * ahead * ahead;
  const bool low = then < std::max(ring_y - aim_below, ground_y + ground_margin);
  if (!low) return;
  if (mistake()) {
    looking_at_ = now + missed_pause;
    return;
  }
  flap_at_ = now + reaction();
}

}  // namespace qb::games::tap_bird
