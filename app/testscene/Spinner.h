#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::app::test_scene {

// Turns its object steadily about a world axis.
class Spinner : public platform::Component {
 public:
  platform::Vec3 axis{0.0f, 1.0f, 0.0f};
  float degrees_per_second = 40.0f;

  void update() override;
};

}  // namespace qb::app::test_scene
