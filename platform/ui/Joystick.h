#pragma once
#include <string>

#include "platform/engine/Ref.h"
#include "platform/input/Input.h"
#include "platform/input/Registration.h"
#include "platform/ui/Selectable.h"

namespace qb::platform {

class GameObject;

// An on-screen stick: a press inside its rect and the drag that follows give a value in the unit
// disc (x right, y up), back to (0, 0) on release. While enabled it is registered with Input under
// its name, so games read it with Input::joystick(name) or through the axes it is bound to.
class Joystick : public Selectable {
 public:
  std::string control_name;  // the name it registers under; empty = the object's name
  JoystickBinding binding{"Horizontal", "Vertical"};
  float dead_zone = 0.1f;    // values shorter than this (fraction of full travel) read as 0
  float range = 1.0f;        // full travel, as a fraction of half the rect's shorter side
  Ref<GameObject> knob;      // moved (by its Transform's visual offset) to follow the drag

  Vec2 value() const { return value_; }
  // Where to draw the knob: reference units from the rect's centre, y down.
  Vec2 handle_offset() const { return handle_offset_; }
  const std::string& registered_name() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  void pointer_down(Vec2 screen) override { track(screen); }
  void pointer_drag(Vec2 screen) override { track(screen); }
  void pointer_up(Vec2, bool) override { reset(); }
  void pointer_cancel() override { reset(); }

 private:
  void track(Vec2 screen);
  void reset();
  void push();

  Vec2 value_{0.0f};
  Vec2 handle_offset_{0.0f};
  Registration registration_;
};

}  // namespace qb::platform
