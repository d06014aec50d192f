/*
 * Runs the handler registered for a trigger name at once, after noting the name in fired_; the
 * disappear handler tweens the picture's x and y scale to zero and leaves z at 1.
 */
#include "games/score_it/BallAnimator.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"

namespace qb::games::score_it {

BallAnimator::BallAnimator() {
  triggers_ = {{"disappear", [this] { disappear(); }}};
}

void BallAnimator::SetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end()) return;
  fired_.emplace_back(name);
  it->second();
}

void BallAnimator::disappear() {
  auto* tweens = device().subsystem<platform::Tweens>();
  auto* p = picture.get();
  if (!tweens || !p) return;
  tweens->scale(*p, platform::Vec3{0.0f, 0.0f, 1.0f}, kDisappearSeconds, platform::Ease::QuadIn);
}

}  // namespace qb::games::score_it
