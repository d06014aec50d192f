#pragma once
#include "platform/ui/UiPart.h"
#include "platform/engine/Math.h"

namespace qb::platform {

enum class VisualState { Normal, Pressed, Disabled };

// Base of the UI elements that take the pointer (buttons, toggles, input fields, on-screen
// controls). The UiSystem routes a press to the element it went down on: pointer_down, then
// pointer_drag for each move while held, then pointer_up (or pointer_cancel when the element is
// hidden, disabled or the scene ends mid-press).
class Selectable : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::Selectable; }

  bool interactable = true;

  // Interactable, enabled, shown, and no CanvasGroup above it turns interaction off.
  bool is_interactable() const;
  VisualState visual_state() const;
  // Held by a press that is still over the element.
  bool pressed() const { return pressed_ && pointer_inside_; }

  // --- called by the UiSystem -----------------------------------------------------------------
  void begin_press(Vec2 screen);
  void drag_press(Vec2 screen, bool inside);
  void end_press(Vec2 screen, bool released_inside);
  void cancel_press();
  bool press_active() const { return pressed_; }

  // --- look, for the drawing walk -------------------------------------------------------------
  // The fill of the Panel on the same object in the current state (the panel's own by default).
  virtual Color fill_color(Color panel_color) const { return panel_color; }
  // Drawn size of the element and its children, relative (buttons shrink a little while held).
  virtual float draw_scale() const { return 1.0f; }
  // Alpha of the graphics below the element (labels of a disabled button fade).
  virtual float content_alpha() const { return 1.0f; }

  void on_disable() override { cancel_press(); }

 protected:
  virtual void pointer_down(Vec2) {}
  virtual void pointer_drag(Vec2) {}
  // `released_inside`: the pointer came up over this same element (a click or tap).
  virtual void pointer_up(Vec2, bool /*released_inside*/) {}
  virtual void pointer_cancel() {}

 private:
  bool pressed_ = false;
  bool pointer_inside_ = false;
};

}  // namespace qb::platform
