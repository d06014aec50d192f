#pragma once
#include <cstddef>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Animator;
class GameObject;
class NetworkView;
class Rigidbody2D;
}  // namespace qb::platform

namespace qb::games::tap_bird {

using platform::Ref;

// The bird. Alone it is a local object; online each device spawns its own and sees a copy of the
// other's, and everything that happens to a bird (a flap, a ring, the ground, the finish) is
// decided only on the device that owns it.
class Tapbird_Player : public platform::Component {
 public:
  // Where this device's own bird is in its flight (a copy stays Waiting).
  enum class Flight {
    Waiting,   // created, kinematic, before the start
    Flying,    // dynamic: flaps, rings, the ground
    Down,      // touched the ground: hidden and frozen until it is put back
    Finished,  // through the last ring or over the finish line: frozen, removed 2 s later
  };
  static constexpr float kRespawnSeconds = 1.0f;
  static constexpr float kRemoveSeconds = 2.0f;
  static constexpr float kNamesSeconds = 5.0f;     // the floating names hide after this
  static constexpr std::size_t kLongestName = 64;  // bytes; a longer name from the network is refused

  float JumpForce = 0.0f;         // newtons, spread over one physics step
  float MoveForwordSpeed = 0.0f;  // units per second
  Ref<platform::Animator> anim;
  Ref<platform::Rigidbody2D> rb;
  Ref<platform::GameObject> Picture;  // what the bird looks like (hidden while it is down)
  float CeilingY = 1e6f;              // world y above which a flap's rise is cut (the sky's top)

  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;
  void on_trigger_enter(const platform::Collision& other) override;

  void StartPlayer();
  void Jump();
  // RPC receivers.
  void SetDisplayName(std::string p_name, int num);
  void JumpNetwork();
  void DieMP();
  void Respawn_MP();

  bool is_mine() const;
  Flight flight() const { return flight_; }

 private:
  platform::NetworkView* view() const;
  bool online() const;
  bool from_owner() const;
  void hideNames();
  void finish(bool networked_remove);
  void die_alone();
  void put_back();
  void play_flap();

  Flight flight_ = Flight::Waiting;
};

}  // namespace qb::games::tap_bird
