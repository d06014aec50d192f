#pragma once
#include "platform/engine/Component.h"

namespace qb::platform {

// Makes a child of a vertical or horizontal LayoutGroup share the space its fixed-size siblings
// leave free along the group's axis, in proportion to `weight` (a text field beside a fixed
// button, a name between two scores).
class LayoutFlex : public Component {
 public:
  float weight = 1.0f;  // > 0
};

}  // namespace qb::platform
