#include "platform/physics2d/Collider2D.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics2d/Physics2D.h"

namespace qb::platform {

void Collider2D::on_enable() {
  if (auto* physics = device().subsystem<Physics2D>()) {
    physics->add(*this);
  } else {
    log().warn("'{}' has a 2D collider but the device has no Physics2D", game_object().name());
  }
}

void Collider2D::on_disable() {
  if (physics_) physics_->remove(*this);
}

Rigidbody2D* Collider2D::attached_rigidbody() const {
  return physics_ ? physics_->rigidbody_for(*this) : nullptr;
}

}  // namespace qb::platform
