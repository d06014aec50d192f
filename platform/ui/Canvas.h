#pragma once
#include "platform/ui/UiPart.h"

namespace qb::platform {

// The root of a UI tree drawn over the world in screen space. Canvases draw in increasing
// sort_order (equal orders in the order they were enabled, which for a built scene is scene
// order); inside one, depth first in hierarchy order, so later siblings draw on top of earlier
// ones and children on top of their parent. While enabled, a canvas is known to the device's
// UiSystem (add the UiSystem before loading scenes).
class Canvas : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::Canvas; }
  int sort_order = 0;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace qb::platform
