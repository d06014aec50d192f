#pragma once
#include "party/Bot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::games::dodge {

// The computer's character: it watches the nearest ball above it and, a reaction delay after it
// sees one that would strike, steps away from it on the arrow keys of its own device. A mistake
// leaves it standing for that ball.
class DodgeBot : public party::Bot {
 public:
  DodgeBot();
  void decide(float dt) override;

  // A ball whose centre is closer than this to the character's (horizontally) will strike it.
  static constexpr float kDanger = 0.85f;
  // How far from the ball the character steps, from centre to centre.
  static constexpr float kClear = 1.05f;

 private:
  platform::Ref<platform::GameObject> threat_;
  double act_at_ = 0.0;
  bool wrong_ = false;
};

}  // namespace qb::games::dodge
