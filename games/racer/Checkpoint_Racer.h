#pragma once
#include "platform/engine/Component.h"

namespace qb::games::racer {

// A checkpoint trigger across the road. The circuit numbers them 1 to 6 in driving order.
class Checkpoint_Racer : public platform::Component {
 public:
  int CheckpointNumber = 0;  // editor-set
};

}  // namespace qb::games::racer
