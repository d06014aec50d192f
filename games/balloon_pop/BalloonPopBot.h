#pragma once
#include "party/Bot.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::balloon_pop {

// The computer in an online Balloon pop match: picks a balloon it can see on its own screen,
// takes a moment (the tuning's reaction) and taps it through its own device's pointer. A mistake
// taps beside the balloon. (The single-player computer opponent of GamePlay is another thing and
// stays as it is.)
class BalloonPopBot : public party::Bot {
 public:
  BalloonPopBot();

  float miss_offset = 0.9f;  // world units beside the balloon that a mistaken tap lands

  void decide(float dt) override;

 private:
  platform::GameObject* pick();

  platform::Ref<platform::GameObject> target_;
  double tap_at_ = 0.0;  // seconds on its own clock
};

}  // namespace qb::games::balloon_pop
