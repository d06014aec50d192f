#pragma once
#include "platform/engine/CameraFollow.h"

namespace qb::games::racer {

// The camera's follower: it closes FolloeSpeed x frame time (at most all) of the gap to the
// local car's x and y each frame and keeps its own z. The car registers itself as the target.
class CAmeraFollowRacer : public platform::CameraFollow {
 public:
  float FolloeSpeed = 4.0f;  // per second; editor-set

  void awake() override;
  void update() override;

  // The local car from now on; `snap` puts the camera over it at once (a new race).
  void set_target(platform::GameObject& car, bool snap);
  platform::GameObject* Target() const { return target.get(); }
};

}  // namespace qb::games::racer
