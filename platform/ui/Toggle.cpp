/*
 * Keeps a switch's state, its checkmark and its listeners in step; taps and click() both go
 * through set_is_on.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"

namespace qb::platform {

void Toggle::set_is_on(bool on, bool notify) {
  // Setting the current value does nothing, so a listener may safely write the same state back.
  if (on == is_on_) return;
  is_on_ = on;
  show_checkmark();
  if (notify) on_value_changed.invoke(on);
}

bool Toggle::click() {
  if (destroyed() || !is_interactable()) return false;
  set_is_on(!is_on_);
  return true;
}

Color Toggle::current_color() const {
  Color c = is_on_ ? on_color : off_color;
  if (visual_state() == VisualState::Disabled) c.a *= 0.5f;
  return c;
}

void Toggle::on_enable() { show_checkmark(); }

void Toggle::show_checkmark() {
  if (GameObject* mark = checkmark.get()) mark->set_active(is_on_);
}

void Toggle::pointer_up(Vec2, bool released_inside) {
  if (released_inside) click();
}

}  // namespace qb::platform
