/*
 * Runs the course of a match from the master client: it spawns a ball at a random drop point,
 * waits a second, and sends the seconds left to all devices. DropBalls starts the coroutine, the
 * coroutine feeds the UpdateGameTime RPC, and after the last tick and a pause it hands over to
 * GameManagerDodge::GameEnded. Other devices take part through UpdateGameTime alone, which checks
 * sender, value and match state before it touches the clock text.
 */
#include "games/dodge/BallSpawner.h"

#include "games/dodge/GameManagerDodge.h"
#include "party/MenuController.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::dodge {

namespace {
constexpr float kDropInterval = 1.0f;     // seconds between two balls
constexpr float kResultsPause = 2.0f;     // seconds from the clock's 0 to the results
constexpr int kLongestMatch = 24 * 3600;  // a clock value beyond this is refused
}  // namespace

void BallSpawner::awake() {
  register_instance(this);
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("UpdateGameTime", this, &BallSpawner::UpdateGameTime);
  }
}

void BallSpawner::DropBalls() {
  auto* n = device().subsystem<platform::NetworkService>();
  if (!n || !n->is_master_client()) return;
  // Stopping first keeps a second call from running two routines side by side, which would double
  // the balls and the clock ticks.
  stop_routine("StartSpawning");
  start_routine("StartSpawning", StartSpawning());
}

platform::Routine BallSpawner::StartSpawning() {
  auto* n = device().subsystem<platform::NetworkService>();
  if (!n || !n->is_master_client()) co_return;
  // A local copy, so GameTime still holds the full length for the next match. With 30, thirty
  // balls fall, the clock is sent as 29 down to 0, and GameEnded follows 32 seconds after the
  // first ball.
  int remaining = GameTime;
  while (remaining > 0) {
    // Without a usable drop point the ball appears at the origin, unrotated.
    platform::Vec3 at{0.0f};
    platform::Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    if (!Spawnpoints.empty()) {
      const int i = device().random().range(0, static_cast<int>(Spawnpoints.size()));
      point = Spawnpoints[static_cast<size_t>(i)];
      if (platform::GameObject* p = point.get()) {
        at = p->transform().position();
        turn = p->transform().rotation();
      }
    }
    if (n->instantiate(Ball_Dodge.name, at, turn)) {
      if (auto* g = instance<GameManagerDodge>()) g->count_drop();
    } else {
      log().error("Dodge: no ball template '{}'", Ball_Dodge.name);
    }
    // Counts down even when the spawn failed, so the match still ends on time.
    --remaining;
    point = {};
    co_await platform::wait_seconds(kDropInterval);
    if (auto* v = game_object().get_component<platform::NetworkView>()) {
      v->rpc("UpdateGameTime", platform::RpcTarget::All, remaining);
    }
  }
  co_await platform::wait_seconds(kResultsPause);
  if (auto* g = instance<GameManagerDodge>()) g->GameEnded();
}

void BallSpawner::UpdateGameTime(int seconds) {
  auto* v = game_object().get_component<platform::NetworkView>();
  auto* n = device().subsystem<platform::NetworkService>();
  // Only the master client runs the clock.
  if (v && n && v->last_sender() != 0 && v->last_sender() != n->local_actor()) {
    // Reached for a remote sender only. An actor the network service doesn't know is refused like
    // one that isn't the master.
    const platform::Player* p = n->player(v->last_sender());
    if (!p || !p->is_master_client) {
      log().warn("UpdateGameTime from actor {} (not the master client) ignored", v->last_sender());
      return;
    }
  }
  if (seconds < 0 || seconds > kLongestMatch) {
    log().warn("UpdateGameTime({}) ignored", seconds);
    return;
  }
  auto* g = instance<GameManagerDodge>();
  if (g && !g->scoring_open()) return;  // a tick that crossed the results or a leave
  if (auto* m = instance<party::MenuController>())
    platform::set_text(m->GameTimeText, std::to_string(seconds));
}

}  // namespace qb::games::dodge
