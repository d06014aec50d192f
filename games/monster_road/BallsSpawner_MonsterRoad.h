#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Templates.h"

namespace qb::games::monster_road {

// Sends the waves: every 0.8 to 1.0 s one ball on each lane, the colours in a shuffled order. Only
// the master client creates balls; every device clears its balls when the waves start.
class BallsSpawner_MonsterRoad : public platform::Component {
 public:
  static constexpr float kStartZ = 100.0f;

  std::vector<platform::Template> Balls;  // one per colour
  bool playing = true;
  std::vector<float> Positions;  // x of each lane
  platform::Vec3 position{0.0f};
  std::vector<platform::Template> ballslist;

  void awake() override;
  void start() override;

  // Non-zero: start the waves; zero: stop after the wave under way.
  void StartSpaening(int on);
  // Enough ball templates for the lanes: a wave needs a different ball on every lane.
  bool ready() const { return Balls.size() >= Positions.size() && !Positions.empty(); }

  // Counters for tests and the benchmark: balls sent by this device and balls seen on it.
  int balls_sent() const { return sent_; }
  int balls_seen() const { return seen_; }
  void count_seen() { ++seen_; }
  void reset_counters() { sent_ = seen_ = 0; }

 private:
  platform::Routine StartSpawning();
  void shuffle();

  int sent_ = 0;
  int seen_ = 0;
};

// The scrolling road: moves toward the monsters at the road speed and jumps back when far enough.
class MonsterRoadMovement : public platform::Component {
 public:
  static constexpr float kStartZ = 428.0f;

  float MoveSpeed = 0.0f;
  float ResetDistance = 340.0f;

  void awake() override { register_instance(this); }
  void update() override;
  void ResetRoad();
};

}  // namespace qb::games::monster_road
