#pragma once
#include "party/Bot.h"

namespace qb::games::helix_jump {

// The computer's hands on its own tower: it looks for the gap of the next platform under its
// ball and, a reaction delay later, drags the tower to bring that gap under the ball. Its drags
// overshoot or fall short a little; a mistake drags the wrong way or far too little.
class HelixJumpBot : public party::Bot {
 public:
  HelixJumpBot();
  void decide(float dt) override;

  static constexpr float kAlignedDegrees = 9.0f;  // close enough: the ball falls through
  static constexpr float kDragSeconds = 0.18f;

  // The turn of the rod (degrees, in (-180, 180]) that brings the gap of the platform under the
  // ball beneath it, or 0 when there is none to find (tests read it too).
  static bool needed_turn(platform::Device& device, float& degrees, int& platform_index);

 private:
  double act_at_ = -1.0;  // its own device's unscaled time; < 0: nothing planned
  int planned_for_ = -1;  // the platform the plan is for
};

}  // namespace qb::games::helix_jump
