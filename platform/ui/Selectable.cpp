/*
 * Keeps the state of an element's press, where dragging, ending and cancelling do nothing unless
 * begin_press has opened one, and works out whether the element may react.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"

namespace qb::platform {

bool Selectable::is_interactable() const {
  if (!interactable || !is_active_and_enabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // The walk starts at the element's own object, and a disabled CanvasGroup blocks nothing.
    for (const CanvasGroup* g : t->game_object().get_components<CanvasGroup>()) {
      if (g->enabled() && !g->interactable) return false;
    }
  }
  return true;
}

VisualState Selectable::visual_state() const {
  if (!is_interactable()) return VisualState::Disabled;
  return pressed() ? VisualState::Pressed : VisualState::Normal;
}

void Selectable::begin_press(Vec2 screen) {
  pressed_ = true;
  pointer_inside_ = true;
  pointer_down(screen);
}

void Selectable::drag_press(Vec2 screen, bool inside) {
  if (!pressed_) return;
  pointer_inside_ = inside;
  pointer_drag(screen);
}

void Selectable::end_press(Vec2 screen, bool released_inside) {
  if (!pressed_) return;
  // Cleared before the hook runs, so a hook that disables the element does not trigger
  // pointer_cancel as well.
  pressed_ = false;
  pointer_inside_ = false;
  pointer_up(screen, released_inside && is_interactable());
}

void Selectable::cancel_press() {
  if (!pressed_) return;
  pressed_ = false;
  pointer_inside_ = false;
  pointer_cancel();
}

}  // namespace qb::platform
