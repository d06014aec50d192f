#include "games/tap_bird/CameraFollow_TapBird.h"

#include <cmath>

#include "platform/engine/CameraFollow.h"
#include "platform/engine/Device.h"
#include "platform/engine/Transform.h"

namespace qb::games::tap_bird {

void CameraFollow_TapBird::awake() {
  register_instance(this);
  auto* f = game_object().get_component<platform::CameraFollow>();
  if (!f) f = &game_object().add_component<platform::CameraFollow>();
  f->x.mode = platform::FollowMode::Copy;
  f->set_enabled(false);  // moved here, before the textures scroll
  follower_ = f->ref<platform::CameraFollow>();
}

void CameraFollow_TapBird::update() {
  platform::GameObject* t = target.get();
  platform::CameraFollow* f = follower_.get();
  if (!t || t->destroyed() || !f) return;
  f->target = target;
  f->follow(device().time().delta_time);
  // The offsets grow by the camera's x every frame, so the scrolling quickens further right.
  const float x = transform().position().x;
  // The picture repeats every whole offset: kept in [0, 1) so a long party never loses precision.
  skyOffset = std::fmod(skyOffset + x * SkyMatSpeed, 1.0f);
  GroundOffset = std::fmod(GroundOffset + x * GroundMatSpeed, 1.0f);
  if (SkyMat) SkyMat->texture_offset = {skyOffset, 0.0f};
  if (GroundMat) GroundMat->texture_offset = {GroundOffset, 0.0f};
}

}  // namespace qb::games::tap_bird
