#include "platform/physics3d/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics3d/Physics3D.h"

namespace qb::platform {

void Collider::on_enable() {
  if (auto* physics = device().subsystem<Physics3D>()) {
    physics->add(*this);
  } else {
    log().warn("'{}' has a 3D collider but the device has no Physics3D", game_object().name());
  }
}

void Collider::on_disable() {
  if (physics_) physics_->remove(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  return physics_ ? physics_->rigidbody_for(*this) : nullptr;
}

}  // namespace qb::platform
