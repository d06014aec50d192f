#pragma once
#include "party/Bot.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::score_it {

// The computer in Score it: waits for its ball, takes a moment (the tuning's reaction), then
// flicks it at where the moving basket will be when the ball comes down, with an aim error: a
// small one on most shots, a wide one on a mistake. It sees the ball and the basket on its own
// screen and shoots with a drag through its own device's pointer.
class ScoreItBot : public party::Bot {
 public:
  float aim_error = 1.6f;      // degrees, the usual spread of its shot angle
  float mistake_error = 7.0f;  // degrees, the spread of a shot that goes wrong

  ScoreItBot() {
    tuning.reaction_min = 0.3f;
    tuning.reaction_max = 0.7f;
    tuning.error_rate = 0.25f;
  }

  void decide(float dt) override;

 private:
  // The launch angle in degrees (80 to 110) that brings the ball down through the basket.
  float aim(platform::Vec2 ball, platform::Vec2 target, platform::Vec2 target_velocity, float speed,
            float gravity) const;

  platform::Ref<platform::GameObject> aimed_;  // the ball being lined up
  double shoot_at_ = 0.0;                      // seconds on its own clock
  platform::Vec2 last_basket_{0.0f};
  platform::Vec2 basket_velocity_{0.0f};  // world units per second, as seen over the last frame
  bool basket_seen_ = false;
};

}  // namespace qb::games::score_it
