#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::score_it {

using platform::Ref;

// The moving basket: after its first frame it travels for good between its destinations, cycling
// through the first three of them (the first two only, when there are just two).
class Basket : public platform::Component {
 public:
  static constexpr float kArrivedDistance = 0.01f;  // world units

  std::vector<Ref<platform::GameObject>> Destination;  // at least 2
  Ref<platform::GameObject> centerDes;
  int currentDestination = 0;
  platform::Vec2 target{0.0f};
  float speed = 1.0f;  // world units per second
  int limitDes = 2;
  bool allowMoving = false;

  void start() override;
  void update() override;
  void Reset();

 private:
  platform::Vec2 destination(int index) const;
  void move_towards(platform::Vec2 goal);
};

}  // namespace qb::games::score_it
