#pragma once
#include "platform/engine/CameraFollow.h"

namespace qb::games::platform_jumper {

// The camera follows the local character up and down, easing towards its height clamped to
// Min_y .. kHighest; x and z never change. `target` is the followed object.
class CamerFolloePlatforms : public platform::CameraFollow {
 public:
  float Min_y = 0.0f;        // lowest camera height, world units
  float FollowSpeed = 0.0f;  // per second: closes min(1, dt x FollowSpeed) of the gap each frame

  static constexpr float kHighest = 15.88f;  // highest camera height, world units

  void awake() override;
  void update() override;
};

}  // namespace qb::games::platform_jumper
