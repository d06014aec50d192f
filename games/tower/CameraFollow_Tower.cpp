/*
 * Copies yOffset and FollowSpeed into the base's y axis before each base update, so changes apply
 * that frame.
 */
#include "games/tower/CameraFollow_Tower.h"

namespace qb::games::tower {

void CameraFollow_Tower::awake() {
  register_instance(this);
}

void CameraFollow_Tower::update() {
  y.mode = platform::FollowMode::Approach;
  y.offset = yOffset;
  y.speed = FollowSpeed;
  CameraFollow::update();
}

}  // namespace qb::games::tower
