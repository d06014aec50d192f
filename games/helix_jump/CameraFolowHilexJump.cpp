/*
 * Sets the shared follower to ease on x and y and keep z, copying FolloeSpeed in before each
 * update so that changes apply immediately.
 */
#include "games/helix_jump/CameraFolowHilexJump.h"

namespace qb::games::helix_jump {

void CameraFolowHilexJump::awake() {
  register_instance(this);
  x.mode = platform::FollowMode::Approach;
  y.mode = platform::FollowMode::Approach;
  z.mode = platform::FollowMode::Keep;
}

void CameraFolowHilexJump::update() {
  x.speed = FolloeSpeed;
  y.speed = FolloeSpeed;
  CameraFollow::update();
}

}  // namespace qb::games::helix_jump
