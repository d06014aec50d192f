/*
 * Moves its object after a target by working out each axis separately from the target's world
 * position. The frame tick, follow() and snap() all go through move(), which does nothing without
 * a live target.
 */
#include "platform/engine/CameraFollow.h"

#include <algorithm>

#include "platform/engine/Device.h"
#include "platform/engine/Transform.h"

namespace qb::platform {
namespace {

float follow_axis(const FollowAxis& a, float current, float target, float dt, bool at_once) {
  if (a.mode == FollowMode::Keep) return current;
  float goal = target + a.offset;
  // The goal is clamped, not the result, so an Approach axis that starts outside the range eases
  // into it.
  if (a.min) goal = std::max(goal, *a.min);
  if (a.max) goal = std::min(goal, *a.max);
  if (a.mode == FollowMode::Copy || at_once) return goal;
  const float k = std::clamp(dt * a.speed, 0.0f, 1.0f);
  // Returning the goal itself on a full step avoids a rounding remainder; speed 8 over 0.02 s
  // gives k = 0.16.
  return k >= 1.0f ? goal : current + (goal - current) * k;
}

}  // namespace

void CameraFollow::move(float dt, bool at_once) {
  const GameObject* t = target.get();
  if (!t) return;
  const Vec3 goal = t->transform().position();
  Transform& self = transform();
  const Vec3 p = self.position();
  self.set_position({follow_axis(x, p.x, goal.x, dt, at_once), follow_axis(y, p.y, goal.y, dt, at_once),
                     follow_axis(z, p.z, goal.z, dt, at_once)});
}

void CameraFollow::follow(float dt) {
  move(dt, false);
}

void CameraFollow::snap() {
  move(0.0f, true);
}

void CameraFollow::set_target(GameObject* object, bool snap_there) {
  target = object ? object->ref() : Ref<GameObject>{};
  if (snap_there) snap();
}

void CameraFollow::update() {
  follow(device().time().delta_time);
}

}  // namespace qb::platform
