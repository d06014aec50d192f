/*
 * Sends the waves of balls and scrolls the road. StartSpaening restarts a named routine that first
 * removes leftover balls on the device, then carries on only on the master client, where each pass
 * waits, shuffles the templates and creates one ball per lane over the network. The road piece
 * takes its speed from the game manager every frame.
 */
#include "games/monster_road/BallsSpawner_MonsterRoad.h"

#include <utility>

#include "games/monster_road/Ball_MonsterRoad.h"
#include "games/monster_road/GameManagerMonsterRoad.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkService.h"

namespace qb::games::monster_road {

namespace {
constexpr float kWaveGapMin = 0.8f;  // seconds between two waves
constexpr float kWaveGapMax = 1.0f;
}  // namespace

void BallsSpawner_MonsterRoad::awake() { register_instance(this); }

void BallsSpawner_MonsterRoad::start() {
  // shuffle reorders this copy and leaves Balls as it was set. Waves index ballslist by lane while
  // ready() measures Balls, so the copy has to exist before the first wave.
  ballslist = Balls;
  if (!ready()) {
    log().error("Monster road: {} ball templates for {} lanes; no waves will be sent", Balls.size(), Positions.size());
  }
}

void BallsSpawner_MonsterRoad::StartSpaening(int on) {
  if (on == 0) {
    // The loop reads this flag only between waves, so a wave whose wait has begun still goes out.
    playing = false;
    return;
  }
  playing = true;
  // Without this stop, a second start would leave two loops running, each sending its own waves.
  stop_routine("StartSpawning");
  start_routine("StartSpawning", StartSpawning());
}

platform::Routine BallsSpawner_MonsterRoad::StartSpawning() {
  for (Ball_MonsterRoad* b : scene().find_components<Ball_MonsterRoad>(true)) device().destroy(b->game_object());
  auto* n = device().subsystem<platform::NetworkService>();
  if (!n || !n->is_master_client() || !ready()) co_return;
  const float y = transform().position().y;
  while (playing) {
    co_await platform::wait_seconds(device().random().range(kWaveGapMin, kWaveGapMax));
    shuffle();
    for (size_t i = 0; i < Positions.size(); ++i) {
      position = {Positions[i], y, kStartZ};
      if (n->instantiate(ballslist[i].name, position, platform::Quat{1.0f, 0.0f, 0.0f, 0.0f})) {
        ++sent_;
      } else {
        log().error("Monster road: could not send the ball '{}'", ballslist[i].name);
      }
    }
  }
}

void BallsSpawner_MonsterRoad::shuffle() {
  // The device's generator: seeded like everything else, so a seeded run repeats its waves.
  platform::Random& r = device().random();
  const size_t count = ballslist.size();
  for (size_t k = 0; k < count; ++k) {
    // Picks j from k to the end: with 4 balls, k = 1 and a draw of 0.5, j = 1 + 1 = 2. The next
    // line catches a draw or rounding that reaches count.
    size_t j = k + static_cast<size_t>(r.value() * static_cast<float>(count - k));
    if (j >= count) j = count - 1;
    std::swap(ballslist[j], ballslist[k]);
  }
}

void MonsterRoadMovement::update() {
  if (auto* g = instance<GameManagerMonsterRoad>()) MoveSpeed = g->MonsterRoadSpeed;
  platform::Transform& t = transform();
  t.translate({0.0f, 0.0f, -MoveSpeed * device().time().delta_time});
  platform::Vec3 p = t.position();
  if (p.z <= ResetDistance) {
    // This is the road's own kStartZ of 428, not the spawner's 100; with ResetDistance at 340 the
    // road runs 88 units between jumps.
    p.z = kStartZ;
    t.set_position(p);
  }
}

void MonsterRoadMovement::ResetRoad() {
  platform::Vec3 p = transform().position();
  p.z = kStartZ;
  transform().set_position(p);
}

}  // namespace qb::games::monster_road
