/*
 * Advances the rotation in proportion to frame time, so speed does not depend on frame rate; left
 * multiplication makes axis a world axis, and it must not be zero.
 */
#include "app/testscene/Spinner.h"

#include "platform/engine/Device.h"
#include "platform/engine/Transform.h"

namespace qb::app::test_scene {

void Spinner::update() {
  const float degrees = degrees_per_second * device().time().delta_time;
  const platform::Quat turn = glm::angleAxis(degrees * platform::kDeg2Rad, glm::normalize(axis));
  transform().set_rotation(turn * transform().rotation());
}

}  // namespace qb::app::test_scene
