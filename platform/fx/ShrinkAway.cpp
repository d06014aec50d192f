#include "platform/fx/ShrinkAway.h"

#include <algorithm>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace qb::platform {

void ShrinkAway::start() {
  pieces_.clear();
  collect(game_object());
  start_routine("fade", fade());
}

void ShrinkAway::collect(GameObject& o) {
  pieces_.push_back(o.ref());
  for (Transform* c : o.transform().children()) collect(c->game_object());
}

Routine ShrinkAway::fade() {
  co_await wait_seconds(delay);
  scale_ = start_scale;
  shrinking_ = true;
  while (scale_ > 0.0f) {
    scale_ -= rate * device().time().delta_time;
    // The last step may pass 0: a negative scale would mirror the pieces (and turn their faces
    // inside out) for that one frame, so it is shown as 0.
    const float shown = std::max(scale_, 0.0f);
    for (const Ref<GameObject>& piece : pieces_) {
      // A piece destroyed or re-parented away since the start is no longer part of the debris.
      GameObject* p = piece.get();
      if (p && (p == &game_object() || p->transform().is_child_of(transform()))) {
        p->transform().set_local_scale(Vec3{shown});
      }
    }
    co_await next_frame();
  }
  device().destroy(game_object());
}

}  // namespace qb::platform
