#pragma once
#include "platform/ui/UiPart.h"

namespace qb::platform {

// Makes a child of a vertical or horizontal LayoutGroup share the space its fixed-size siblings
// leave free along the group's axis, in proportion to `weight` (a text field beside a fixed
// button, a name between two scores).
class LayoutFlex : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::Layout; }
  float weight = 1.0f;  // > 0
};

}  // namespace qb::platform
