/*
 * Glides an object along waypoints fixed in the world when it starts. Until the level gate opens,
 * update() leaves everything untouched; after that it translates by the gap between the eased path
 * point and the current position.
 */
#include "games/score_it/NormalBasket.h"

#include <algorithm>
#include <cmath>

#include "games/score_it/ScoreitGameManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"

namespace qb::games::score_it {

using platform::Vec3;

void NormalBasket::start() {
  globalWaypoints.resize(localWaypoints.size());
  const Vec3 origin = transform().position();
  for (size_t i = 0; i < localWaypoints.size(); ++i) globalWaypoints[i] = localWaypoints[i] + origin;
}

void NormalBasket::update() {
  auto* game = instance<ScoreitGameManager>();
  if (!game || game->Point < pointToMove) return;
  transform().translate(CalculatePlatformMovement(), true);
}

// With easeAmount 1, a is 2 and x = 0.25 gives 0.0625 / (0.0625 + 0.5625) = 0.1, a slow start.
float NormalBasket::Ease(float x) const {
  const float a = easeAmount + 1.0f;
  const float xa = std::pow(x, a);
  return xa / (xa + std::pow(1.0f - x, a));
}

Vec3 NormalBasket::CalculatePlatformMovement() {
  const float now = static_cast<float>(device().time().time);
  if (now < nextMoveTime || globalWaypoints.empty()) return Vec3{0.0f};
  const int n = static_cast<int>(globalWaypoints.size());
  fromWaypointIndex %= n;
  const int toWaypointIndex = (fromWaypointIndex + 1) % n;
  const Vec3 from = globalWaypoints[static_cast<size_t>(fromWaypointIndex)];
  const Vec3 to = globalWaypoints[static_cast<size_t>(toWaypointIndex)];
  const float between = glm::distance(from, to);
  if (between > 0.0f) {
    // Dividing by the leg's length keeps travel time proportional to distance: 2 units at speed 1
    // take 2 seconds.
    percentBetweenWaypoints += device().time().delta_time * speed / between;
  } else {
    percentBetweenWaypoints = 1.0f;  // two waypoints in one place: nothing to travel
  }
  percentBetweenWaypoints = std::clamp(percentBetweenWaypoints, 0.0f, 1.0f);
  const float eased = Ease(percentBetweenWaypoints);
  const Vec3 next = from + (to - from) * eased;

  if (percentBetweenWaypoints >= 1.0f) {
    percentBetweenWaypoints = 0.0f;
    ++fromWaypointIndex;
    // For A, B, C the index reaches 2, so the list becomes C, B, A and the next leg is C to B. A
    // cyclic path wraps through the modulo above instead.
    if (!cyclic && fromWaypointIndex >= n - 1) {
      fromWaypointIndex = 0;
      std::reverse(globalWaypoints.begin(), globalWaypoints.end());
    }
    nextMoveTime = now + waitTime;
  }
  return next - transform().position();
}

}  // namespace qb::games::score_it
