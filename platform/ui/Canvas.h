#pragma once
#include "platform/engine/Component.h"

namespace qb::platform {

// The root of a UI tree drawn over the world in screen space. Canvases draw in increasing
// sort_order (equal orders in scene order); inside one, depth first in hierarchy order, so later
// siblings draw on top of earlier ones and children on top of their parent.
class Canvas : public Component {
 public:
  int sort_order = 0;
};

}  // namespace qb::platform
