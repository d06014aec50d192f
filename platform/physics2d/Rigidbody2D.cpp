#include "platform/physics2d/Rigidbody2D.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsComponentImpl.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace qb::platform {

template <>
const char* const PhysicsComponent<Physics2D, Rigidbody2D>::kMissing =
    "a Rigidbody2D but the device has no Physics2D";
template class PhysicsComponent<Physics2D, Rigidbody2D>;

Vec2 Rigidbody2D::position() const {
  if (is_built()) return physics_->world()->position(body_);
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  if (is_built()) return physics_->world()->angle(body_) * kRad2Deg;
  return transform().euler_angles().z;
}

Vec2 Rigidbody2D::velocity() const {
  if (is_built()) return physics_->world()->linear_velocity(body_);
  return pending_.velocity.value_or(Vec2{0.0f});
}

void Rigidbody2D::set_velocity(Vec2 v) {
  if (is_built()) {
    physics_->world()->set_linear_velocity(body_, v);
  } else {
    pending_.velocity = v;
  }
}

float Rigidbody2D::angular_velocity() const {
  if (is_built()) return physics_->world()->angular_velocity(body_) * kRad2Deg;
  return pending_.angular_velocity.value_or(0.0f) * kRad2Deg;
}

void Rigidbody2D::set_angular_velocity(float degrees_per_second) {
  const float w = degrees_per_second * kDeg2Rad;
  if (is_built()) {
    physics_->world()->set_angular_velocity(body_, w);
  } else {
    pending_.angular_velocity = w;
  }
}

// A body whose type was changed since the last step is still the old type in the world (the change
// is applied at the next step, and the world drops forces on non-dynamic bodies): its forces wait
// for that step too, so "make it dynamic and push it" in one frame works.
bool Rigidbody2D::type_settled() const {
  return is_built() && built_.body_type == body_type;
}

void Rigidbody2D::add_force(Vec2 force, ForceMode2D mode) {
  if (type_settled()) {
    PhysicsWorld2D& w = *physics_->world();
    if (mode == ForceMode2D::Force) {
      w.apply_force(body_, force);
    } else {
      w.apply_impulse(body_, force);
    }
  } else {
    (mode == ForceMode2D::Force ? pending_.force : pending_.impulse) += force;
  }
}

void Rigidbody2D::add_torque(float torque, ForceMode2D mode) {
  if (type_settled()) {
    PhysicsWorld2D& w = *physics_->world();
    if (mode == ForceMode2D::Force) {
      w.apply_torque(body_, torque);
    } else {
      w.apply_angular_impulse(body_, torque);
    }
  } else {
    (mode == ForceMode2D::Force ? pending_.torque : pending_.angular_impulse) += torque;
  }
}

void Rigidbody2D::move_position(Vec2 p) {
  pending_.move_target = p;
}
void Rigidbody2D::move_rotation(float degrees) {
  pending_.move_turn = degrees * kDeg2Rad;
}

}  // namespace qb::platform
