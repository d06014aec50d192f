#pragma once
#include "platform/engine/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiEvent.h"

namespace qb::platform {

class GameObject;

// An on/off switch: a tap (or click()) flips it. `checkmark`, if set, is shown only while on.
class Toggle : public Selectable {
 public:
  Color on_color = Theme::success;  // fill of the Panel on the same object while on
  Color off_color = Theme::surface_alt;
  Ref<GameObject> checkmark;
  UiEvent<bool> on_value_changed;

  bool is_on() const { return is_on_; }
  // Sets the state; listeners hear of a change only when `notify` is true.
  void set_is_on(bool on, bool notify = true);
  // Flips as a tap would; false (and nothing happens) when hidden or not interactable.
  bool click();
  Color current_color() const;
  Color fill_color(Color) const override { return current_color(); }

  void on_enable() override;

 protected:
  void pointer_up(Vec2, bool released_inside) override;

 private:
  void show_checkmark();
  bool is_on_ = false;
};

}  // namespace qb::platform
