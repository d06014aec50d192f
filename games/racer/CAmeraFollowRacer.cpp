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

void CAmeraFollowRacer::set_target(platform::GameObject& car, bool snap) {
  target = car.ref();
  if (snap) follow(1.0e6f);  // a whole gap closed at once, limits kept
}

}  // namespace qb::games::racer
