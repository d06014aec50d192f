#pragma once
#include "party/Bot.h"

namespace qb::games::match3 {

// The computer's board play: when its own board is still, it thinks for a reaction delay, looks
// for the swaps that make a line and picks the one that clears most, with the widest spread of
// rows and columns on a tie; then it swipes that gem towards its neighbour on its own device's
// screen. A mistake swipes a random neighbour pair instead, which often makes no line.
class Match3Bot : public party::Bot {
 public:
  Match3Bot();
  void decide(float dt) override;

  static constexpr float kSwipeSeconds = 0.12f;

 private:
  double act_at_ = -1.0;
};

}  // namespace qb::games::match3
