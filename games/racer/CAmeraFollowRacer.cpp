/*
 * Eases the camera toward its target in x and y at one shared speed, re-read every frame; z stays
 * put.
 */
#include "games/racer/CAmeraFollowRacer.h"

namespace qb::games::racer {

void CAmeraFollowRacer::awake() {
  register_instance(this);
  x.mode = platform::FollowMode::Approach;
  y.mode = platform::FollowMode::Approach;
  z.mode = platform::FollowMode::Keep;
}

void CAmeraFollowRacer::update() {
  x.speed = FolloeSpeed;
  y.speed = FolloeSpeed;
  CameraFollow::update();
}

}  // namespace qb::games::racer
