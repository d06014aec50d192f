#pragma once
#include "platform/engine/CameraFollow.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::games::tower {

// The camera climbs with this device's figure: each frame its y approaches the figure's y plus
// `yOffset` by min(1, frame time x `FollowSpeed`) of the gap, so a long frame never overshoots;
// x and z stay where they are.
class CameraFollow_Tower : public platform::CameraFollow {
 public:
  float yOffset = 2.0f;
  float FollowSpeed = 4.0f;

  void awake() override;
  void update() override;
};

}  // namespace qb::games::tower
