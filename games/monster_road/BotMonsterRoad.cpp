/*
 * Steers the device's own monster with at most one key press per look. A look finds the nearest
 * uncaught ball of the monster's current colour, turns its x into a lane number and presses a or d
 * when the monster stands in another lane. A wrong lane chosen by mistake is remembered with its
 * ball, so later looks stay with it.
 */
#include "games/monster_road/BotMonsterRoad.h"

#include <cmath>
#include <limits>

#include "games/monster_road/Ball_MonsterRoad.h"
#include "games/monster_road/GameManagerMonsterRoad.h"
#include "games/monster_road/PlayerMonsterRoad.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace qb::games::monster_road {

namespace {
constexpr float kPassedMargin = 0.6f;  // a ball this far past the monster's front counts as gone
}  // namespace

BotMonsterRoad::BotMonsterRoad() {
  tuning.reaction_min = 0.3f;
  tuning.reaction_max = 0.6f;
  tuning.error_rate = 0.3f;
}

void BotMonsterRoad::decide(float dt) {
  wait_ -= dt;
  if (wait_ > 0.0f) return;
  // Drawn before the checks below, so a look that ends early also uses up a full delay.
  wait_ = reaction();
  auto* game = device().instances().get<GameManagerMonsterRoad>();
  if (!game || !scene() || !game->scoring_open()) {
    wrong_lane_ = 0;
    return;
  }
  PlayerMonsterRoad* me = nullptr;
  for (PlayerMonsterRoad* p : scene()->find_components<PlayerMonsterRoad>()) {
    if (p->is_mine()) me = p;
  }
  // Lanes count from 1, so a smaller currentPosition names no lane to step from.
  if (!me || me->currentPosition < 1 || me->X_positions.empty()) return;
  const platform::Vec3 at = me->transform().position();

  // The nearest approaching ball of its colour.
  const Ball_MonsterRoad* best = nullptr;
  float best_z = std::numeric_limits<float>::max();
  for (const Ball_MonsterRoad* b : scene()->find_components<Ball_MonsterRoad>()) {
    if (b->caught() || b->ColorID != me->CurrentColor) continue;
    const float z = b->transform().position().z;
    // With the monster at z 0, a ball at -0.5 still counts and one at -0.7 is gone.
    if (z < at.z - kPassedMargin || z >= best_z) continue;
    best = b;
    best_z = z;
  }
  if (!best) return;
  int lane = 1;
  float nearest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < me->X_positions.size(); ++i) {
    const float d = std::abs(me->X_positions[i] - best->transform().position().x);
    if (d < nearest) {
      nearest = d;
      lane = static_cast<int>(i) + 1;
    }
  }
  // A slip: for this wave it heads for another lane.
  if (best != wrong_for_) wrong_lane_ = 0;
  // Mistakes are drawn once per ball; drawing at each look would make the bot waver between lanes
  // while the same ball comes nearer.
  if (best != wrong_for_ && mistake()) {
    wrong_lane_ = random().range(1, PlayerMonsterRoad::kLanes + 1);
  }
  wrong_for_ = best;
  if (wrong_lane_ != 0) lane = wrong_lane_;
  if (lane < me->currentPosition) {
    hands().key("a");
  } else if (lane > me->currentPosition) {
    hands().key("d");
  }
}

}  // namespace qb::games::monster_road
