#include "platform/fx/Flash.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {

void Flash::start() {
  start_scale_ = transform().local_scale();
  if (const auto* s = game_object().get_component<SpriteRenderer>()) {
    alpha_ = s->color.a;
  } else if (const auto* m = game_object().get_component<MeshRenderer>()) {
    alpha_ = m->color.a;
  }
}

void Flash::update() {
  if (gone_) return;
  const float dt = device().time().delta_time;
  alpha_ -= fade_per_second * dt;
  transform().set_local_scale(transform().local_scale() + start_scale_ * (grow_per_second * dt));
  apply();
  if (alpha_ < destroy_below) {
    gone_ = true;
    device().destroy(game_object());
  }
}

void Flash::apply() {
  const float a = alpha_ < 0.0f ? 0.0f : alpha_;
  if (auto* s = game_object().get_component<SpriteRenderer>()) s->color.a = a;
  if (auto* m = game_object().get_component<MeshRenderer>()) m->color.a = a;
}

}  // namespace qb::platform
