/*
 * Turns presses on a button into control presses in Input and into its own events, with held_
 * pairing each press with one release.
 */
#include "platform/ui/TouchButton.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace qb::platform {

const std::string& TouchButton::registered_name() const {
  return control_name.empty() ? game_object().name() : control_name;
}

void TouchButton::on_enable() {
  if (Input* in = device().subsystem<Input>()) {
    registration_ = in->register_control(registered_name(), binding);
  } else {
    log().warn("touch button '{}' has no Input to register with", registered_name());
  }
}

void TouchButton::on_disable() {
  Selectable::on_disable();
  // Must come before the registration ends: release() tells Input only while registration_ is
  // active, so a button disabled while held would otherwise never send release_control.
  release();
  registration_.release();
}

void TouchButton::pointer_down(Vec2) {
  if (held_) return;
  held_ = true;
  if (Input* in = device().subsystem<Input>(); in && registration_.active()) {
    in->press_control(registered_name());
  }
  on_pressed.invoke();
}

void TouchButton::release() {
  if (!held_) return;
  held_ = false;
  if (Input* in = device().subsystem<Input>(); in && registration_.active()) {
    in->release_control(registered_name());
  }
  on_released.invoke();
}

}  // namespace qb::platform
