#include "party/ScorePop.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

namespace qb::party {

using namespace qb::platform;

void ScorePop::on_enable() {
  // What it says when it shows is where it starts: no pop for a text written while hidden.
  if (const auto* t = game_object().get_component<Text>()) last_ = t->text;
  seen_ = true;
}

void ScorePop::update() {
  const auto* t = game_object().get_component<Text>();
  if (!t || !seen_ || t->text == last_) return;
  last_ = t->text;
  pop();
}

void ScorePop::pop() {
  auto* tweens = device().subsystem<Tweens>();
  if (!tweens) return;
  GameObject& o = game_object();
  tweens->cancel_all(o);
  o.transform().set_local_scale({1.0f, 1.0f, 1.0f});
  const float half = seconds * 0.5f;
  tweens->sequence({tweens->scale(o, {swell, swell, 1.0f}, half, Ease::QuadOut),
                    tweens->scale(o, {1.0f, 1.0f, 1.0f}, half, Ease::QuadIn)});
}

}  // namespace qb::party
