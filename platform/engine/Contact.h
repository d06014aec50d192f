#pragma once
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {

class GameObject;
class Component;

// A contact as one side sees it: `other` is the object on the far side.
struct Collision {
  Ref<GameObject> other;
  Ref<Component> other_collider;  // the collider component of `other` that was touched
  Ref<Component> collider;        // this side's collider component
  Vec3 point{0.0f};               // world space; z = 0 in 2D
  Vec3 normal{0.0f};              // unit, pointing from `other` towards this object
  Vec3 relative_velocity{0.0f};   // this object's velocity minus the other's, units/s
  bool is_2d = false;
};

}  // namespace qb::platform
