#pragma once
#include "party/Bot.h"
#include "platform/engine/Math.h"

namespace qb::games::racer {

class CarController;

// The computer's driver: it aims its own car at the centre of the next checkpoint (the finish
// line once all six are passed), steers by the angle to it, lifts and brakes into sharp bends,
// and backs out when it has stuck against a wall. It corrects its stick a share of a reaction delay at a time; on a mistaken bend it neither brakes
// nor turns in fully, and runs wide.
class RacerBot : public party::Bot {
 public:
  RacerBot();
  void decide(float dt) override;

  static constexpr float kFullLockDegrees = 35.0f;  // an aim error this big gets the full stick
  static constexpr float kCornerSpeed = 4.5f;       // units/s wanted into a bend of 90 degrees
  static constexpr float kStuckSpeed = 0.6f;        // units/s: slower than this counts as stuck
  static constexpr float kStuckSeconds = 0.8f;
  static constexpr float kReverseSeconds = 0.7f;

 private:
  CarController* own_car() const;
  // Centre of gate `number` (1 to 6; 7 is the finish line) on this device's screen.
  bool gate_centre(int number, platform::Vec2& at) const;

  int aiming_at_ = 0;      // the checkpoint the current plan is for
  bool wide_ = false;      // this bend goes wrong
  float stuck_for_ = 0.0f;  // seconds slower than kStuckSpeed with the throttle open
  float reverse_for_ = 0.0f;
  float reverse_steer_ = 1.0f;
};

}  // namespace qb::games::racer
