/*
 * Passes jumps, pressed or repeated by a timer, to the steered bird, and drops them until
 * GameStarted is set.
 */
#include "games/tap_bird/JumpButton.h"

#include "games/tap_bird/TapBirdGameplay.h"
#include "games/tap_bird/Tapbird_Player.h"

namespace qb::games::tap_bird {

void JumpButton::awake() {
  register_instance(this);
}

void JumpButton::Jump() {
  auto* g = instance<TapBirdGameplay>();
  Tapbird_Player* bird = player.get();
  if (bird && g && g->GameStarted) bird->Jump();
}

void JumpButton::JumpTempSatrt() {
  JumpTemp();
  // The direct call above gives the first flap at once, so the timer waits a full interval.
  invoke_repeating("JumpTemp", JumpFrequescy, JumpFrequescy, [this] { JumpTemp(); });
}

}  // namespace qb::games::tap_bird
