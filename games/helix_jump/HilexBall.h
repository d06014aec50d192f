#pragma once
#include "platform/engine/Component.h"

namespace qb::games::helix_jump {

// Marks a player's ball (its template carries the body and the collider). When it starts it
// becomes the camera follower's target.
class HilexBall : public platform::Component {
 public:
  void start() override;
};

}  // namespace qb::games::helix_jump
