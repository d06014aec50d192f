#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Animator;
class Collider2D;
class Rigidbody2D;
}  // namespace qb::platform

namespace qb::games::platform_jumper {

using platform::Ref;
class PlayerJumper;

// Brings a character to life on its owner's device: the collider, a dynamic body and the
// PlayerJumper are switched on there, the controls and the camera take it. On the other device the
// copy stays inert (no collider, no control) and only shows its jumps from the synced motion.
class JumperplayerInit : public platform::Component {
 public:
  Ref<platform::Rigidbody2D> rb;
  Ref<PlayerJumper> player;
  Ref<platform::Collider2D> col;

  void start() override;
  void update() override;

 private:
  bool owner_ = false;
  float last_y_ = 0.0f;
};

}  // namespace qb::games::platform_jumper
