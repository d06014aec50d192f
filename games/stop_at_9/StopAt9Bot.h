#pragma once
#include "party/Bot.h"

namespace qb::games::stop_at_9 {

// The computer in Stop at 9: counts the seconds itself from the moment "GO" goes (it sees only
// what a player sees: the stopwatch hides after 4 s) and presses Stop near 9 s. Most stops fall
// within a normal spread of 9 s; a mistake (the tuning's error rate) comes from a much wider one.
class StopAt9Bot : public party::Bot {
 public:
  float spread = 0.35f;         // seconds, the usual spread of its stops around 9 s
  float mistake_spread = 1.1f;  // seconds, the spread of a stop that goes wrong

  void decide(float dt) override;

 private:
  enum class Phase {
    WaitingForGo,  // no stopwatch running yet (menu, countdown, results)
    Counting,      // the stopwatch runs; press Stop at `stop_at_`
    Stopped,       // pressed; wait for the next countdown
  };
  Phase phase_ = Phase::WaitingForGo;
  bool countdown_seen_ = false;
  double counted_ = 0.0;  // seconds since "GO" went
  double stop_at_ = 0.0;
};

}  // namespace qb::games::stop_at_9
