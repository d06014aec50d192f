#pragma once
#include "platform/engine/CameraFollow.h"

namespace qb::games::racer {

// The camera's follower: it closes FolloeSpeed x frame time (at most all) of the gap to the
// local car's x and y each frame and keeps its own z. The car registers itself as the target
// (set_target, snapping at each new race).
class CAmeraFollowRacer : public platform::CameraFollow {
 public:
  float FolloeSpeed = 4.0f;  // per second; editor-set

  void awake() override;
  void update() override;
};

}  // namespace qb::games::racer
