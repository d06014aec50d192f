/*
 * Turns a release inside the button into a click and works out its fill colour and label. Pointer
 * releases go through click(), so taps and scripted clicks obey the same checks before on_click
 * fires.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace qb::platform {

bool Button::click() {
  if (destroyed() || !is_interactable()) return false;
  on_click.invoke();
  return true;
}

Color Button::current_color() const {
  switch (visual_state()) {
    case VisualState::Pressed:
      return style.pressed;
    case VisualState::Disabled:
      return style.disabled;
    case VisualState::Normal:
      break;
  }
  return style.normal;
}

Text* Button::label() const {
  for (Transform* child : transform().children()) {
    if (Text* t = child->game_object().get_component<Text>()) return t;
  }
  return nullptr;
}

void Button::set_label(std::string text) {
  // Without a child Text this does nothing.
  if (Text* t = label()) t->text = std::move(text);
}

void Button::pointer_up(Vec2, bool released_inside) {
  if (released_inside) click();
}

}  // namespace qb::platform
