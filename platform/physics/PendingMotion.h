#pragma once
// What game code gives a body before the world holds it, or for the next physics step, kept on
// the body component until its subsystem applies it. The same in both dimensions: `Linear` is the
// dimension's vector, `Angular` its angular quantity (a float about +Z in 2D, a vector in 3D) and
// `Turn` a rotation target (radians in 2D, a quaternion in 3D).
#include <optional>

namespace qb::platform {

template <class Linear, class Angular, class Turn>
struct PendingMotion {
  std::optional<Linear> velocity;           // world units per second
  std::optional<Angular> angular_velocity;  // radians per second
  Linear force{0.0f};                       // for the next step
  Linear impulse{0.0f};
  Angular torque{0.0f};
  Angular angular_impulse{0.0f};
  std::optional<Linear> move_target;  // move_position / move_rotation targets for the next step
  std::optional<Turn> move_turn;
};

}  // namespace qb::platform
