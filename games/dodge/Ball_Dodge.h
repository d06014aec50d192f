#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Templates.h"

namespace qb::games::dodge {

// A falling ball: spawned over the network by the master client, simulated by each device on its
// own copy. Its first collision, with anything, breaks it on this device only.
class Ball_Dodge : public platform::Component {
 public:
  platform::Template DestroyEffect;  // copied where the ball breaks; may be empty

  void on_collision_enter(const platform::Collision& collision) override;

  // Sprite and collider off, body kinematic, the effect in its place, the object destroyed on
  // this device (the owner's destroy also tells the relay to stop keeping it).
  void destroyBall();
  bool broken() const { return broken_; }

 private:
  bool broken_ = false;
};

}  // namespace qb::games::dodge
