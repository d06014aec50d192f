#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::tap_bird {

class Tapbird_Player;

// The on-screen jump button: flaps the bird this device steers, once the flight has started.
class JumpButton : public platform::Component {
 public:
  float JumpFrequescy = 0.5f;  // seconds between automatic flaps
  platform::Ref<Tapbird_Player> player;

  void awake() override;

  void Jump();
  // Automatic flapping: a flap now and then every JumpFrequescy seconds.
  void JumpTempSatrt();
  void JumpTemp() { Jump(); }
};

}  // namespace qb::games::tap_bird
