/*
 * Keeps the UiSystem's set of canvases in step with enabling and disabling; a device without a
 * UiSystem is skipped.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Device.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {

void Canvas::on_enable() {
  if (UiSystem* ui = device().subsystem<UiSystem>()) ui->add_canvas(*this);
}

void Canvas::on_disable() {
  if (UiSystem* ui = device().subsystem<UiSystem>()) ui->remove_canvas(*this);
}

}  // namespace qb::platform
