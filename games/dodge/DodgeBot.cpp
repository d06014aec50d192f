#include "games/dodge/DodgeBot.h"

#include <cmath>
#include <limits>

#include "games/dodge/Ball_Dodge.h"
#include "games/dodge/GameManagerDodge.h"
#include "games/dodge/Player_Dodge.h"
#include "platform/engine/Device.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace qb::games::dodge {

namespace {
constexpr double kRecheckSeconds = 0.1;  // after a step, how soon it looks again at the same ball
constexpr float kExtraHold = 0.05f;      // seconds held beyond the distance it needs
}  // namespace

DodgeBot::DodgeBot() {
  tuning.reaction_min = 0.3f;
  tuning.reaction_max = 0.7f;
  tuning.error_rate = 0.3f;
}

void DodgeBot::decide(float) {
  auto* game = device().instances().get<GameManagerDodge>();
  if (!game || !scene() || !game->scoring_open() || !visible("Game_play_screen") ||
      visible("CountDownTimerObject")) {
    threat_ = {};
    return;
  }
  Player_Dodge* me = nullptr;
  for (Player_Dodge* p : scene()->find_components<Player_Dodge>()) {
    if (p->is_mine()) me = p;
  }
  if (!me) return;
  const platform::Vec3 at = me->transform().position();
  platform::GameObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (Ball_Dodge* b : scene()->find_components<Ball_Dodge>()) {
    const platform::Vec3 bp = b->transform().position();
    if (b->broken() || bp.y <= at.y || std::fabs(bp.x - at.x) >= kDanger) continue;
    if (bp.y - at.y < best) {
      best = bp.y - at.y;
      nearest = &b->game_object();
    }
  }
  const double now = device().time().unscaled_time;
  if (!nearest) {
    threat_ = {};
    return;
  }
  if (threat_.get() != nearest) {
    // Seen now; acted on a little later, or not at all when this one goes wrong.
    threat_ = nearest->ref();
    act_at_ = now + reaction();
    wrong_ = mistake();
    return;
  }
  if (wrong_ || now < act_at_) return;
  const float ball_x = nearest->transform().position().x;
  float dir = at.x <= ball_x ? -1.0f : 1.0f;
  const float target = ball_x + dir * kClear;
  if (target < me->MinX || target > me->MaxX) dir = -dir;  // no room on that side: the other way
  const float distance = std::fabs(ball_x + dir * kClear - at.x);
  const float seconds = me->MovementSpeed > 0.0f ? distance / me->MovementSpeed + kExtraHold : 0.0f;
  hands().key(dir < 0.0f ? "left" : "right", seconds);
  act_at_ = now + kRecheckSeconds;
}

}  // namespace qb::games::dodge
