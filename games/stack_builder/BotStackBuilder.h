#pragma once
#include "party/Bot.h"

namespace qb::games::stack_builder {

// The computer's finger: it watches its own swinging block, works out when it will pass over the
// top of the tower and taps then, a little early or late (a normal spread of timing, and now and
// then a clumsy tap). It cannot tap sooner than its reaction time after it first looks.
class BotStackBuilder : public party::Bot {
 public:
  // Seconds of timing spread: a steady drop and a clumsy one.
  static constexpr float kSteadySpread = 0.035f;
  static constexpr float kClumsySpread = 0.12f;

  BotStackBuilder();
  void decide(float dt) override;

 private:
  float tap_in_ = -1.0f;  // seconds until the planned tap; negative while none is planned
  int planned_for_ = -1;  // the block count the plan was made at
};

}  // namespace qb::games::stack_builder
