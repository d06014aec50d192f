#pragma once
#include <map>

#include "party/Bot.h"

namespace qb::games::platform_jumper {

class PlatformPad;
class PlayerJumper;

// The computer's climber. Standing on a platform, it watches the next one slide (where its own
// device shows it) and picks the moment to jump so that it comes down on it, a reaction delay
// ahead; in the air it steers over it. A mistake mistimes the jump or skips the steering: it
// falls back or bumps its head, and tries again from wherever it lands.
class PlatformJumperBot : public party::Bot {
 public:
  PlatformJumperBot();
  void decide(float dt) override;

  // Seconds from now at which a jump from where `me` stands lands on `next` (no earlier than
  // `earliest`, no later than `earliest` + kLookAhead), or a negative number when none does.
  float jump_time(const PlayerJumper& me, const PlatformPad& standing, const PlatformPad& next,
                  float earliest) const;

  static constexpr float kLookAhead = 3.0f;  // seconds

 private:
  // Where a platform will be `t` seconds from now, shuttling as it does.
  float pad_x(const PlatformPad& pad, float t) const;
  void observe();
  void steer(const PlayerJumper& me);

  std::map<int, float> last_x_;     // by platform number
  std::map<int, float> direction_;  // +1 right, -1 left, as last seen
  double jump_at_ = -1.0;           // planned jump (the device's unscaled clock), or none
  int aim_ = -1;                    // the platform number the plan or the jump aims at
  bool steering_ = true;            // this jump is steered
  double look_again_ = 0.0;
};

}  // namespace qb::games::platform_jumper
