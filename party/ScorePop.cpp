#include "party/ScorePop.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

namespace qb::party {

using namespace qb::platform;

void ScorePop::on_enable() {
  // What it says when it shows is where it starts: no pop for a text written while hidden.
  if (auto* t = game_object().get_component<Text>()) {
    // A pop cut short by the hide must not leave its flash colour behind.
    if (seen_) t->color = base_;
    last_ = t->text;
    base_ = t->color;
  }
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
  const Color from = base_;
  const Color to = flash;
  const float top = swell;
  // 0 -> 1 -> 0: the colour and the size follow the same curve.
  auto set = [ref = o.ref(), from, to, top](float k) {
    GameObject* target = ref.get();
    if (!target) return;
    if (auto* t = target->get_component<Text>()) {
      t->color = Color{from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
                       from.a + (to.a - from.a) * k};
    }
    if (top != 1.0f) {
      const float s = 1.0f + (top - 1.0f) * k;
      target->transform().set_local_scale({s, s, 1.0f});
    }
  };
  tweens->sequence({tweens->value(o, 0.0f, 1.0f, half, set, Ease::QuadOut),
                    tweens->value(o, 1.0f, 0.0f, half, set, Ease::QuadIn)});
}

}  // namespace qb::party
