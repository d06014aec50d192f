#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::games::coins {

// The disc: a kinematic body the joystick (or the arrow keys) tilts, each physics step, within
// clamped angles. The tilt is accumulated: releasing the stick leaves the disc where it is.
class DiscGetthecoins : public platform::Component {
 public:
  static constexpr const char* kJoystickName = "getTgeCoinJoystick";

  float Rotatiospeed = 40.0f;  // degrees per second at full deflection
  float MaxRot_X = 14.0f;      // degrees, the tilt driven by the horizontal axis
  float MinRot_X = -14.0f;
  float MaxRot_Z = 14.0f;      // degrees, the tilt driven by the vertical axis
  float MinRot_z = -14.0f;
  float H_Input = 0.0f;  // this step's axis values, each -1 to 1
  float V_Input = 0.0f;
  float RotX = 0.0f;  // accumulated tilt, degrees
  float RotZ = 0.0f;
  platform::Vec3 TemRot{0.0f};  // the Euler angles written to the disc

  void fixed_update() override;
  // Back to level (a new match).
  void level();
};

}  // namespace qb::games::coins
