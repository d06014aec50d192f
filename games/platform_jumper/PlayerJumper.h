#pragma once
#include <cstddef>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Animator;
class Rigidbody2D;
}  // namespace qb::platform

namespace qb::games::platform_jumper {

using platform::Ref;
class PlatformPad;

// A player's character. Every copy registers the character's RPCs; only the owner device's copy
// is enabled (JumperplayerInit): it walks, jumps, lands and reports its score. The other device's
// copy follows the position sync.
class PlayerJumper : public platform::Component {
 public:
  float JumpForce = 0.0f;        // newtons, pushed over one physics step
  Ref<platform::Animator> anim;  // taken at start; boolean "jump"
  int PlayerID = 0;              // 1 on the master client's character, 2 on the other
  Ref<platform::Rigidbody2D> rb;
  bool IsGrounded = false;  // standing at rest on a platform
  bool MoveLeft = false;    // the left control is held
  bool MoveRight = false;
  float MoveSpeed = 0.0f;  // units per second

  static constexpr std::size_t kLongestName = 64;  // bytes; a longer name from the network is refused

  void awake() override;
  void start() override;
  void update() override;

  // The jump control: one push of JumpForce while grounded.
  void Jump();
  // A platform with number x was landed on: "UpdatePlayerScore" to All.
  void PlayerScore(int x);
  // RPC targets.
  void SetDisplayName(std::string p_name, int num);
  void UpdatePlayerScore(int x, int playerid);

  bool is_mine() const;
  // Speed below the resting threshold of the platforms.
  bool at_rest() const;
  // The platform it stands on (landed on and still touching), or null.
  PlatformPad* standing_on() const;
  // Landing and leaving, told by the platform.
  void land_on(PlatformPad& pad);
  void leave(PlatformPad& pad);

 private:
  // The RPC being run came from this character's owner.
  bool from_owner() const;
  // The player number the owner of this copy plays as: the local one on the owner's device.
  int owner_number() const;
  Ref<PlatformPad> standing_on_;
};

}  // namespace qb::games::platform_jumper
