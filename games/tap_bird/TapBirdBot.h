#pragma once
#include "party/Bot.h"

namespace qb::games::tap_bird {

// The computer in Tap bird: it watches its own bird and the next ring ahead, and flaps (the space
// key) when the bird is below that ring and falling, a reaction time later. A mistake lets a
// chance go by, so the bird sinks under the ring or into the ground now and then.
class TapBirdBot : public party::Bot {
 public:
  float aim_below = 0.2f;      // units under the ring's centre where it wants to flap
  float ground_margin = 0.6f;  // units above the ground where it flaps whatever the ring
  float ground_y = -2.4f;      // the ground's top (world y)
  float missed_pause = 0.35f;  // seconds it looks away after a missed chance
  float gravity = 5.9f;        // units/s^2, what the bird falls with

  TapBirdBot() { tuning = {0.3f, 0.7f, 0.25f}; }
  void decide(float dt) override;

 private:
  double flap_at_ = -1.0;    // its own clock: device().time().unscaled_time
  double looking_at_ = 0.0;  // no new decision before this
};

}  // namespace qb::games::tap_bird
