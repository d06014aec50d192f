/*
 * Adds a press's travel to Input's axis for this name. The press sets the starting point, then
 * each drag and the release report the distance from the previous point.
 */
#include "platform/ui/DragArea.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

namespace qb::platform {

const std::string& DragArea::registered_name() const {
  return control_name.empty() ? game_object().name() : control_name;
}

void DragArea::on_enable() {
  if (Input* in = device().subsystem<Input>()) {
    registration_ = in->register_drag_area(registered_name());
  } else {
    log().warn("drag area '{}' has no Input to register with", registered_name());
  }
}

void DragArea::on_disable() {
  Selectable::on_disable();
  registration_.release();
}

void DragArea::moved(Vec2 screen) {
  const Vec2 travel = screen - last_;
  last_ = screen;
  // last_ has already moved on, so travel while unregistered is lost rather than added later.
  if (!registration_.active()) return;
  if (Input* in = device().subsystem<Input>()) in->add_drag(registered_name(), travel);
}

}  // namespace qb::platform
