#pragma once
#include "platform/ui/ButtonStyle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace qb::platform {

class Text;

// A pressable element: clicks when the pointer is released over the same button it went down on.
// Its look is `style`, read by the drawing layer through visual_state() and current_color() (the
// fill of the Panel on the same object); the label is a child Text.
class Button : public Selectable {
 public:
  ButtonStyle style;
  UiEvent<> on_click;

  // Clicks as a tap would (tests, scripted play, keyboard shortcuts). Returns false and does
  // nothing when the button is hidden, disabled or not interactable.
  bool click();
  // The fill colour for the current state.
  Color current_color() const;
  Color fill_color(Color) const override { return current_color(); }
  float draw_scale() const override { return pressed() ? style.pressed_scale : 1.0f; }
  float content_alpha() const override {
    return visual_state() == VisualState::Disabled ? style.disabled_content_alpha : 1.0f;
  }
  // The label: the first Text among the children (nullptr if none).
  Text* label() const;
  void set_label(std::string text);

 protected:
  void pointer_up(Vec2, bool released_inside) override;
};

}  // namespace qb::platform
