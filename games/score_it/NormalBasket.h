#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::games::score_it {

// A waypoint mover that only runs once the game manager's level counter `Point` reaches
// `pointToMove`: it glides between its waypoints with easing, pausing at each, cycling or going
// back and forth.
class NormalBasket : public platform::Component {
 public:
  std::vector<platform::Vec3> localWaypoints;   // offsets from the start position
  std::vector<platform::Vec3> globalWaypoints;  // world positions, built at start
  int pointToMove = 10;
  float speed = 1.0f;   // world units per second
  bool cyclic = false;  // else back and forth
  float waitTime = 0.0f;  // seconds at each waypoint
  float easeAmount = 0.0f;  // 0 = linear; larger eases harder in and out
  int fromWaypointIndex = 0;
  float percentBetweenWaypoints = 0.0f;
  float nextMoveTime = 0.0f;  // running game time, seconds

  void start() override;
  void update() override;

  // p^a / (p^a + (1 - p)^a) with a = easeAmount + 1.
  float Ease(float x) const;

 private:
  platform::Vec3 CalculatePlatformMovement();
};

}  // namespace qb::games::score_it
