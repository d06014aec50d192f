#pragma once
// What every physics component (a body or a collider, of either dimension) does alike: while
// enabled it is registered with its device's physics subsystem, which keeps its place in its list.
// `Subsystem` is Physics2D or Physics3D, `Self` the component the subsystem registers.
//
// The member definitions are in PhysicsComponentImpl.h, included and explicitly instantiated by
// each component's source, which also gives kMissing its text.
#include <cstddef>

#include "platform/engine/Component.h"

namespace qb::platform {

template <class Subsystem, class Self>
class PhysicsComponent : public Component {
 public:
  // Joins the device's subsystem; a device without one logs a warning and leaves the component out.
  void on_enable() override;
  void on_disable() override;

 protected:
  Subsystem* physics_ = nullptr;  // set while registered
  std::size_t slot_ = 0;          // index in the subsystem's list

 private:
  static const char* const
      kMissing;  // the warning's tail, e.g. "a 2D collider but the device has no Physics2D"
};

}  // namespace qb::platform
