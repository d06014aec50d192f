#pragma once
#include <string>

#include "platform/input/Input.h"
#include "platform/input/Registration.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace qb::platform {

// An on-screen hold button (jump, left, right, boost). Held while a press that began on it lasts,
// even if the pointer slides off. Registered with Input under its name while enabled: games read
// Input::control / control_down / control_up, the key it is bound to, or the control axis it drives.
class TouchButton : public Selectable {
 public:
  std::string control_name;  // empty = the object's name
  ControlBinding binding;
  UiEvent<> on_pressed;
  UiEvent<> on_released;

  bool held() const { return held_; }
  const std::string& registered_name() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  void pointer_down(Vec2) override;
  void pointer_up(Vec2, bool) override { release(); }
  void pointer_cancel() override { release(); }

 private:
  void release();
  bool held_ = false;
  Registration registration_;
};

}  // namespace qb::platform
