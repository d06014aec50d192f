/*
 * Turns the rod about the vertical axis from the drag input and deals new platform angles for a
 * match. `update` writes the whole turn from `rotation`, not a step on top of the transform, so
 * the two must be reset together, as StartNewgame does.
 */
#include "games/helix_jump/HilexROD.h"

#include <cmath>

#include "games/helix_jump/HilexJumpPlatform.h"
#include "platform/engine/Device.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"

namespace qb::games::helix_jump {

using namespace qb::platform;

void HilexROD::awake() {
  register_instance(this);
}

void HilexROD::update() {
  const Input* input = device().subsystem<Input>();
  const float drag = input ? input->drag_axis(swipe_area, "Mouse X") : 0.0f;
  if (drag == 0.0f) return;
  // From 4 degrees, a drag of 2 at a speed of -9 gives -14; the floor below is -1, so it wraps to
  // 346.
  rotation += drag * RodRotationSpeed;
  // Kept in [0, 360) so that a long match cannot wind it up into imprecision.
  rotation -= 360.0f * std::floor(rotation / 360.0f);
  transform().set_local_rotation(quat_from_euler_deg({0.0f, rotation, 0.0f}));
}

void HilexROD::StartNewgame() {
  transform().set_local_rotation(Quat{1.0f, 0.0f, 0.0f, 0.0f});
  rotation = 0.0f;
  RandomizePlatforms();
}

void HilexROD::RandomizePlatforms() {
  Random& random = device().random();
  for (const Ref<HilexJumpPlatform>& p : Platforms) {
    HilexJumpPlatform* platform = p.get();
    if (!platform) continue;
    const int a = random.range(0, 360);
    platform->transform().set_local_rotation(quat_from_euler_deg({0.0f, static_cast<float>(a), 0.0f}));
    platform->restore();
  }
}

}  // namespace qb::games::helix_jump
