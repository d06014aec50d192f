/*
 * Instantiates the shared component and collider templates for 2D; the kMissing specialization has
 * to come before the instantiation of the class that owns it.
 */
#include "platform/physics2d/Collider2D.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsComponentImpl.h"
#include "platform/physics2d/Physics2D.h"

namespace qb::platform {

template <>
const char* const PhysicsComponent<Physics2D, Collider2D>::kMissing =
    "a 2D collider but the device has no Physics2D";
template class PhysicsComponent<Physics2D, Collider2D>;
template class PhysicsCollider<Physics2DTraits>;

}  // namespace qb::platform
