#pragma once
#include "platform/engine/Component.h"

namespace qb::games::monster_road {

// A ball rolling down a lane toward the monsters: a networked spawn of the master client that each
// device moves on its own copy with a kinematic body, so its trigger meets the monsters. The first
// monster it meets judges it (on that monster's owner only) and the ball ends on this device.
class Ball_MonsterRoad : public platform::Component {
 public:
  static constexpr float kLifetime = 8.0f;  // seconds

  int ColorID = 0;
  float speed = 0.0f;

  void start() override;
  void update() override;
  void fixed_update() override;
  void on_trigger_enter(const platform::Collision& collision) override;

  bool caught() const { return caught_; }

 private:
  bool caught_ = false;
};

}  // namespace qb::games::monster_road
