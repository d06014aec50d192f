#pragma once
#include <cstddef>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Rigidbody2D;
}

namespace qb::games::racer {

// A player's car: a networked spawn owned by its player's device. On the owner it is a dynamic
// body driven by the stick (or the arrow keys) with throttle, speed-scaled steering and sideways
// grip, and it counts its own checkpoints and reports its laps; on the other device it is a
// kinematic copy that follows the owner's position updates and judges nothing.
class CarController : public platform::Component {
 public:
  static constexpr int kAllPassed = 7;  // CurrentCheckPoint once checkpoints 1 to 6 are passed
  static constexpr float kGrip = 10.0f;  // sideways force per unit of sideways speed
  static constexpr float kSteeringSpeed = 5.0f;  // the speed (units/s) at which `steering` is given
  static constexpr const char* kJoystickName = "RacerJoystick";  // the on-screen stick
  static constexpr std::size_t kLongestName = 64;  // bytes; a longer name from the network is refused

  float acceleration = 8.0f;  // throttle force at full stick, newtons; editor-set
  float steering = 3.0f;      // degrees per physics step at full stick and 5 units/s; editor-set
  platform::Ref<platform::Rigidbody2D> rb;
  int CurrentCheckPoint = 1;  // the next checkpoint to pass; kAllPassed: the finish line counts
  int playerid = 0;           // the owner's player number, written when a lap is reported

  void start() override;
  void awake() override;
  void fixed_update() override;
  void on_trigger_enter(const platform::Collision& contact) override;

  // RPC target: binds the floating name of player `number` to this car.
  void SetDisplayName(std::string name, int number);

  bool is_mine() const;
  // One physics step of driving with stick values h (right positive) and v (forward positive),
  // each in [-1, 1]. The owner's fixed_update reads them from the input.
  void drive(float h, float v);
  // The car's forward direction (its local up axis) in the world.
  platform::Vec2 forward() const;

 private:
  bool from_owner() const;
  // This device's player number as the game manager sees it (1 on the master client).
  int own_number() const;
};

}  // namespace qb::games::racer
