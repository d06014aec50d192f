#include "games/platform_jumper/CamerFolloePlatforms.h"

namespace qb::games::platform_jumper {

void CamerFolloePlatforms::awake() {
  register_instance(this);
}

void CamerFolloePlatforms::update() {
  // The fields may change while it runs (the scene sets them after creation).
  y.mode = platform::FollowMode::Approach;
  y.speed = FollowSpeed;
  y.min = Min_y;
  y.max = kHighest;
  x.mode = platform::FollowMode::Keep;
  z.mode = platform::FollowMode::Keep;
  CameraFollow::update();
}

}  // namespace qb::games::platform_jumper
