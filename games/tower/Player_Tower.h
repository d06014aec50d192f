#pragma once
#include <string>
#include <vector>

#include "games/tower/PointsContainer.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb::platform {
class NetworkView;
}

namespace qb::games::tower {

// A player's figure on the tower, spawned by its owner on every device of the room. Each device
// moves its own copy of both figures from the answers both devices validate, so the positions need
// no syncing. A figure with `TargetPointindex` k stands on step k - 1 (step 0 at the start) and
// must press the symbol of step k; an answer from the step below the top ends the match.
class Player_Tower : public platform::Component {
 public:
  static constexpr const char* kJump = "jump";  // the animator's boolean, true while moving

  std::vector<Ref<TowerPoint>> points;
  int TargetPointindex = 0;
  float PlayerMoveSpeed = 4.0f;  // world units per second
  Ref<platform::Animator> anim;
  std::string PointGained = "right";
  std::string PointLost = "wrong";
  Ref<platform::AudioSource> AC;
  int playerID = 0;  // 1 or 2, set on the owner's device (and by "ReginterPlayer1/2" on the other)

  void awake() override;
  void start() override;

  // A validated answer for this figure: from the step below the top it ends the match (the game
  // manager's GameEnded with this figure's number); otherwise right climbs a step, wrong drops one
  // (never below the bottom), with its sound, and a move routine starts.
  void AnswerAccepted(bool right);

  // RPCs of the figure.
  void ReginterPlayer1();
  void ReginterPlayer2();
  void SetDisplayName(std::string nickname, int playerNumber);

  // The number of the player this figure belongs to: 1 for the master client's, 2 for the other's
  // (from the owner, so it is known before "ReginterPlayer" arrives); 0 when unknown.
  int owner_number() const;
  // How many move routines are under way.
  bool moving() const { return moves_ > 0; }
  // Where the figure stands on the step `index` (its own lane on the step).
  platform::Vec3 stand_point(int index) const;

 private:
  platform::Routine Move(platform::Vec3 destination);
  void fetch_points();
  void register_as(int number);
  platform::NetworkView* view() const;

  float lane_x_ = 0.0f;  // the figure's own side of each step: the x it was spawned at
  bool lane_set_ = false;
  int moves_ = 0;
  int latest_move_ = 0;  // the number of the newest move routine
  platform::Vec3 latest_destination_{0.0f};
};

}  // namespace qb::games::tower
