#pragma once
#include "platform/engine/CameraFollow.h"

namespace qb::games::helix_jump {

// The camera's follower: the shared follower on x and y towards the ball (the camera keeps its
// depth), at FolloeSpeed of the remaining distance per second.
class CameraFolowHilexJump : public platform::CameraFollow {
 public:
  platform::Ref<platform::GameObject>& Target = target;  // the followed ball
  float FolloeSpeed = 5.0f;                              // per second

  void awake() override;
  void update() override;
};

}  // namespace qb::games::helix_jump
