#pragma once
#include "platform/engine/Component.h"

namespace qb::games::balloon_pop {

// The trigger zone above the play area: balloons that rise into it are removed without scoring.
// Online only the master client removes them, by networked destruction on both devices.
class DestroyBalloon : public platform::Component {
 public:
  void on_trigger_enter(const platform::Collision& other) override;
};

}  // namespace qb::games::balloon_pop
