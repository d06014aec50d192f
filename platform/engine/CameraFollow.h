#pragma once
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::platform {

// How a follower treats one world axis.
enum class FollowMode {
  Keep,      // the coordinate is left alone
  Copy,      // takes the goal at once
  Approach,  // moves towards the goal by min(1, frame time x speed) of the remaining distance
};

struct FollowAxis {
  FollowMode mode = FollowMode::Keep;
  float offset = 0.0f;         // added to the target's coordinate, world units
  float speed = 0.0f;          // Approach: per second (10 closes about 18% of the gap per 0.02 s frame)
  std::optional<float> min{};  // the goal is clamped into [min, max] (either may be unset)
  std::optional<float> max{};
};

// Moves its own object (a 2D or 3D camera, or anything else) after a target, per world axis:
// the goal of an axis is the target's world coordinate plus `offset`, clamped; Copy jumps there,
// Approach closes the given fraction of the gap each frame and never overshoots. Nothing moves
// while the target is empty or gone. The frame tick uses the frame's scaled time; a game that
// wants another moment calls follow() itself and disables the component.
class CameraFollow : public Component {
 public:
  Ref<GameObject> target;
  FollowAxis x;
  FollowAxis y;
  FollowAxis z;

  void follow(float dt);
  // Puts every followed axis on its goal at once, clamps kept (a new round's start).
  void snap();
  // Follows `object` from now on (nullptr: nothing moves); `snap` jumps there at once.
  void set_target(GameObject* object, bool snap_there = false);
  void update() override;

 private:
  void move(float dt, bool at_once);
};

}  // namespace qb::platform
