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

void CameraFolowHilexJump::snap() {
  const platform::FollowMode mx = x.mode;
  const platform::FollowMode my = y.mode;
  x.mode = platform::FollowMode::Copy;
  y.mode = platform::FollowMode::Copy;
  follow(0.0f);
  x.mode = mx;
  y.mode = my;
}

}  // namespace qb::games::helix_jump
