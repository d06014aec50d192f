#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::dodge {

using platform::Ref;

// A player's character: a networked spawn owned by its player's device. Only the owner moves it
// (the arrow keys, or the hold buttons, which hold the same keys) and only the owner judges a
// strike on it.
class Player_Dodge : public platform::Component {
 public:
  int PlayerID = 0;            // announced by the owner
  float MovementSpeed = 5.0f;  // world units per second
  float MoveDir = 0.0f;        // -1 left, 0 stop, +1 right
  float MinX = -3.0f;
  float MaxX = 3.0f;
  int id = 0;  // written when hit: 1 on the master client, 2 otherwise

  void awake() override;
  void start() override;
  void update() override;

  // RPC targets.
  void registerPlayer_Dodge(int number);
  void SetDisplayName(std::string name, int number);
  void AddPointToToherPlayer(int number);
  void decreaseScore(int number);

  // A ball struck this character (on this device's copy of the ball).
  void GetHit();
  void MoveLeft() { MoveDir = -1.0f; }
  void MoveRight() { MoveDir = 1.0f; }
  void Stop() { MoveDir = 0.0f; }

  bool is_mine() const;

  static constexpr std::size_t kLongestName = 64;  // bytes; a longer name from the network is refused

 private:
  // The RPC being run came from this character's owner.
  bool from_owner() const;
  // One movement step of the owner's frame; the limits are checked before the step.
  void move(float dt);
  void read_keys();
};

// The on-screen left and right controls of the local character.
class TouchControls_Dodge : public platform::Component {
 public:
  Ref<Player_Dodge> player;  // empty until the local character registers itself

  void awake() override;
  void MoveLeft();
  void MoveRight();
  void Stop();
};

}  // namespace qb::games::dodge
