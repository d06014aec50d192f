/*
 * Fades and enlarges an object until it is destroyed. start() captures the scale and alpha that
 * update() then steps each frame, and apply() writes the alpha to the renderers that were found.
 * The running alpha is kept here, so an alpha set on a renderer from elsewhere is overwritten at
 * the next update.
 */
#include "platform/fx/Flash.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {

void Flash::start() {
  start_scale_ = transform().local_scale();
  if (auto* s = game_object().get_component<SpriteRenderer>()) sprite_ = s->ref<SpriteRenderer>();
  if (auto* m = game_object().get_component<MeshRenderer>()) mesh_ = m->ref<MeshRenderer>();
  if (const SpriteRenderer* s = sprite_.get()) {
    alpha_ = s->color.a;
  } else if (const MeshRenderer* m = mesh_.get()) {
    alpha_ = m->color.a;
  }
}

void Flash::update() {
  if (gone_) return;
  const float dt = device().time().delta_time;
  alpha_ -= fade_per_second * dt;
  // The step is a share of the starting scale, so growth is linear: at grow_per_second 2 and dt
  // 0.1, a frame adds 0.2 of it.
  transform().set_local_scale(transform().local_scale() + start_scale_ * (grow_per_second * dt));
  apply();
  if (alpha_ < destroy_below) {
    gone_ = true;
    device().destroy(game_object());
  }
}

void Flash::apply() {
  const float a = alpha_ < 0.0f ? 0.0f : alpha_;
  if (SpriteRenderer* s = sprite_.get()) s->color.a = a;
  if (MeshRenderer* m = mesh_.get()) m->color.a = a;
}

}  // namespace qb::platform
