#pragma once
#include "party/Bot.h"
#include "platform/engine/Math.h"

namespace qb::games::coins {

// The computer's hand on the stick: steers its ball toward the nearest coin it can see, slows the
// ball as it nears, and pulls it back from the edge. It looks again only after a reaction delay,
// and now and then chases the wrong coin or pushes too hard.
class BotGetTheCoins : public party::Bot {
 public:
  BotGetTheCoins();
  void decide(float dt) override;

 private:
  float wait_ = 0.0f;            // seconds until the next look
  platform::Vec3 last_ball_{0.0f};
  bool seen_ball_ = false;
  float since_last_look_ = 0.0f;
  int wrong_coin_ = -1;          // a coin chased by mistake, -1 when none
};

}  // namespace qb::games::coins
