#pragma once
#include "party/Bot.h"

namespace qb::games::monster_road {

// The computer's thumbs on A and D: it looks at the next wave coming at its monster, picks the
// lane of the ball of its own colour (every other lane holds a ball that costs a point) and steps
// toward it one lane a look. It looks again only after a reaction delay, and now and then picks a
// wrong lane.
class BotMonsterRoad : public party::Bot {
 public:
  BotMonsterRoad();
  void decide(float dt) override;

 private:
  float wait_ = 0.0f;  // seconds until the next look
  int wrong_lane_ = 0;  // a lane chosen by mistake for the current wave, 0 when none
  const void* wrong_for_ = nullptr;  // the ball whose wave the last look judged
};

}  // namespace qb::games::monster_road
