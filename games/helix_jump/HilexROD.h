#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::helix_jump {

class HilexJumpPlatform;

// The tower's rod: the platforms turn with it. Each frame a sideways drag over the swipe area
// turns it by RodRotationSpeed degrees per unit of "Mouse X"; the drag axis is already the
// pointer's travel in that frame, so the turn follows the finger whatever the frame rate.
class HilexROD : public platform::Component {
 public:
  static constexpr float kRodRotationSpeed = 5.0f;

  float RodRotationSpeed = kRodRotationSpeed;  // degrees per unit of drag axis (20 reference units)
  std::vector<platform::Ref<HilexJumpPlatform>> Platforms;  // top to bottom, the last one last
  float rotation = 0.0f;                                    // degrees about the vertical axis
  std::string swipe_area = "SwipeController";               // the drag area it listens to

  void awake() override;
  void update() override;

  // A new match's tower: the rod back at 0 and every platform turned to a new random angle.
  void StartNewgame();
  void RandomizePlatforms();
};

}  // namespace qb::games::helix_jump
