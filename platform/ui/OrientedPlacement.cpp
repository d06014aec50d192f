/*
 * Picks the placement for the screen's shape and writes it only when some field differs from the
 * current one; a square screen counts as portrait, and an object without a RectTransform is left
 * alone.
 */
#include "platform/ui/OrientedPlacement.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace qb::platform {

void OrientedPlacement::apply() {
  auto* rt = game_object().get_component<RectTransform>();
  if (!rt) return;
  const Vec2 screen = device().screen_size();
  const Placement& want = screen.x > screen.y ? landscape : portrait;
  const Placement now = rt->placement();
  if (now.anchor_min != want.anchor_min || now.anchor_max != want.anchor_max || now.pivot != want.pivot ||
      now.anchored_position != want.anchored_position || now.size_delta != want.size_delta) {
    rt->apply(want);
  }
}

}  // namespace qb::platform
