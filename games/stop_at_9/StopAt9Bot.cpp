/*
 * Steps the computer player through three phases: a visible countdown arms it, the play screen
 * without results starts its own count of frame time, and a press ends the count until the next
 * countdown.
 */
#include "games/stop_at_9/StopAt9Bot.h"

#include <algorithm>

namespace qb::games::stop_at_9 {

void StopAt9Bot::decide(float dt) {
  const bool counting_down = visible("CountDownTimerObject") != nullptr;
  const bool playing = visible("Game_play_screen") != nullptr && !visible("ResultsPanel");
  if (counting_down) {
    countdown_seen_ = true;
    phase_ = Phase::WaitingForGo;
    return;
  }
  switch (phase_) {
    case Phase::WaitingForGo:
      if (!countdown_seen_ || !playing) return;
      countdown_seen_ = false;
      counted_ = 0.0;
      stop_at_ = std::max(0.5f, normal(9.0f, mistake() ? mistake_spread : spread));
      phase_ = Phase::Counting;
      return;
    case Phase::Counting:
      counted_ += dt;
      // A press that does not succeed leaves the phase at Counting, so it is tried again on the
      // next call.
      if (counted_ >= stop_at_ && hands().press("StopButton")) phase_ = Phase::Stopped;
      return;
    case Phase::Stopped:
      return;
  }
}

}  // namespace qb::games::stop_at_9
