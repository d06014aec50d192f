#include "games/coins/DiscGetthecoins.h"

#include <algorithm>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics3d/Rigidbody.h"

namespace qb::games::coins {

void DiscGetthecoins::fixed_update() {
  if (const auto* input = device().subsystem<platform::Input>()) {
    const platform::Vec2 stick = input->joystick(kJoystickName);
    // The arrow keys stand in for the stick on a keyboard.
    H_Input = std::clamp(stick.x + input->axis_raw("Horizontal"), -1.0f, 1.0f);
    V_Input = std::clamp(stick.y + input->axis_raw("Vertical"), -1.0f, 1.0f);
  }
  const float step = platform::Time::kFixedDeltaTime;
  RotX = std::clamp(RotX + H_Input * step * Rotatiospeed, MinRot_X, MaxRot_X);
  RotZ = std::clamp(RotZ + V_Input * step * Rotatiospeed, MinRot_z, MaxRot_Z);
  TemRot = {RotZ, 0.0f, -RotX};
  const platform::Quat turn = platform::quat_from_euler_deg(TemRot);
  // Turned by the physics, so the ball rolls with the disc instead of being hit by a wall that jumps.
  if (auto* body = game_object().get_component<platform::Rigidbody>()) {
    body->move_rotation(turn);
  } else {
    transform().set_rotation(turn);
  }
}

void DiscGetthecoins::level() {
  RotX = 0.0f;
  RotZ = 0.0f;
  TemRot = platform::Vec3{0.0f};
  if (auto* body = game_object().get_component<platform::Rigidbody>()) body->move_rotation({1, 0, 0, 0});
  transform().set_rotation({1, 0, 0, 0});
}

}  // namespace qb::games::coins
