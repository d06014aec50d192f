#pragma once
#include "party/Bot.h"

namespace qb::games::tower {

// The computer's climb: once the answer buttons are up, it looks at the symbol of the step above
// its own figure and presses that button after a pause of 0.6 to 1.5 s (mostly under 0.9 s); now
// and then it presses one of the other three instead.
class TowerBot : public party::Bot {
 public:
  TowerBot();
  void decide(float dt) override;

 private:
  // Seconds until the next answer: mostly a steady pace, sometimes a longer look.
  float pause() const;

  double act_at_ = -1.0;  // the device's unscaled time of the next answer, -1 while not waiting
};

}  // namespace qb::games::tower
