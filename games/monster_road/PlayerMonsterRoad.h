#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/model/Material.h"

namespace qb::platform {
class MeshRenderer;
}

namespace qb::games::monster_road {

using platform::Ref;

// Colour numbers of monsters and balls.
enum MonsterColor : int { kRed = 1, kGreen = 2, kPurple = 3, kYellow = 4 };

// A player's monster: a networked spawn owned by its player's device. The owner picks its lane and
// colour and sends every lane change as an RPC; each device moves its own copy of every monster
// toward the lane the RPCs name and stops it exactly on that lane.
class PlayerMonsterRoad : public platform::Component {
 public:
  static constexpr int kLanes = 4;
  static constexpr float kArrived = 0.01f;  // units from the lane at which the monster is put on it
  static constexpr std::size_t kLongestName = 64;  // bytes; a longer name from the network is refused

  std::vector<float> X_positions;  // x of each lane, lane 1 first
  float MoveSpeed = 10.0f;         // fraction of the remaining distance covered per second
  platform::MaterialPtr Redmaterial, PurpleMaterial, GreenMaterial, YellowMaterial;
  Ref<platform::MeshRenderer> rend;
  int CurrentColor = 0;
  int currentPosition = 0;  // lane 1 to 4; 0 before "InitPlayer"

  void awake() override;
  void start() override;
  void update() override;

  // RPC targets.
  void InitPlayer(int lane, int color);
  void SetDisplayName(std::string name, int number);
  void MoveLeft();
  void MoveRight();

  // On the owning device only: "AddScore" with +2 or -1 for the own player number.
  void AddScore();
  void DeductScore();
  void SetColor();

  bool is_mine() const;
  // The lane's x, or the monster's own x when the lane is unknown.
  float target_x() const;
  bool moving() const { return moving_; }

 private:
  bool from_owner() const;
  void move_step(float dt);
  void read_keys();

  bool moving_ = false;
};

}  // namespace qb::games::monster_road
