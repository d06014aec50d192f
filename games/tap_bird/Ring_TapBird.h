#pragma once
#include "platform/engine/Component.h"

namespace qb::games::tap_bird {

// One ring of the course. Each device marks only its own bird's rings as collected, so the other
// player's bird can still take a ring this device's bird took.
class Ring_TapBird : public platform::Component {
 public:
  static constexpr float kCollectedAlpha = 0.3f;

  bool isLastRing = false;
  bool IsCollected = false;

  void awake() override;
  // This device's bird flew through: marked, and drawn faint from now on.
  void collect();
  // RPC receiver: this ring ends the match (sent by the ring's owner, the master client).
  void LasRing();
};

}  // namespace qb::games::tap_bird
