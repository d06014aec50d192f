/*
 * Compiles the shared component and collider templates for 3D; the kMissing text is specialised
 * first, before an instantiation can use it.
 */
#include "platform/physics3d/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsComponentImpl.h"
#include "platform/physics3d/Physics3D.h"

namespace qb::platform {

template <>
const char* const PhysicsComponent<Physics3D, Collider>::kMissing =
    "a 3D collider but the device has no Physics3D";
template class PhysicsComponent<Physics3D, Collider>;
template class PhysicsCollider<Physics3DTraits>;

}  // namespace qb::platform
