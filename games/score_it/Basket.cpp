/*
 * Moves an object at a steady speed towards target, picking the next destination on arrival.
 * update() has two modes: with allowMoving set it cycles, otherwise it spends one frame heading
 * for centerDes. Both start() and Reset() aim at destination 0, and a missing destination leaves
 * target as it was.
 */
#include "games/score_it/Basket.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace qb::games::score_it {

using platform::Vec2;
using platform::Vec3;

Vec2 Basket::destination(int index) const {
  if (index < 0 || index >= static_cast<int>(Destination.size())) return target;
  auto* d = Destination[static_cast<size_t>(index)].get();
  if (!d) return target;
  const Vec3 p = d->transform().position();
  return {p.x, p.y};
}

void Basket::start() {
  if (Destination.size() < 2) log().debug("You must place at least 2 destination points to Destination");
  currentDestination = 0;
  target = destination(0);
}

void Basket::move_towards(Vec2 goal) {
  const Vec3 p = transform().position();
  const Vec2 here{p.x, p.y};
  const Vec2 to_goal = goal - here;
  const float step = speed * device().time().delta_time;
  const float left = glm::length(to_goal);
  const Vec2 next = left <= step || left == 0.0f ? goal : here + to_goal / left * step;
  transform().set_position({next.x, next.y, 0.0f});
}

void Basket::update() {
  if (allowMoving) {
    move_towards(target);
    const Vec3 p = transform().position();
    if (glm::length(Vec2{p.x, p.y} - target) < kArrivedDistance) {
      const int count = static_cast<int>(Destination.size());
      int next = currentDestination + 1;
      // With five destinations and a limit of 3, index 1 goes on to 2, and index 2 wraps because 2
      // + 2 > 3.
      if (currentDestination + 2 > count || currentDestination + 2 > limitDes) next = 0;
      currentDestination = next;
      target = destination(next);
    }
  } else if (auto* c = centerDes.get()) {
    const Vec3 p = c->transform().position();
    move_towards({p.x, p.y});
  }
  // Set after the move, so a Reset() holds for exactly one update.
  allowMoving = true;
  limitDes = 3;
}

void Basket::Reset() {
  currentDestination = 0;
  target = destination(0);
  allowMoving = false;
}

}  // namespace qb::games::score_it
