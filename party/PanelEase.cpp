/*
 * Restarts a short tween whenever the panel is enabled, driving its group alpha and its scale from
 * one progress value.
 */
#include "party/PanelEase.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"

namespace qb::party {

using namespace qb::platform;

void PanelEase::on_enable() {
  auto* tweens = device().subsystem<Tweens>();
  if (!tweens) return;
  GameObject& o = game_object();
  if (!o.get_component<CanvasGroup>()) o.add_component<CanvasGroup>();
  // Hiding and showing again mid-ease would otherwise leave two runs writing the same alpha and
  // scale.
  tweens->cancel_all(o);
  const float from = from_scale;
  tweens->value(
      o, 0.0f, 1.0f, seconds,
      [ref = o.ref(), from](float k) {
        GameObject* target = ref.get();
        if (!target) return;
        if (auto* g = target->get_component<CanvasGroup>()) g->alpha = k;
        // Halfway, 0.94 gives 0.97.
        const float s = from + (1.0f - from) * k;
        target->transform().set_local_scale({s, s, 1.0f});
      },
      Ease::QuadOut);
}

}  // namespace qb::party
