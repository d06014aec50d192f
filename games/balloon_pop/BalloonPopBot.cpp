#include "games/balloon_pop/BalloonPopBot.h"

#include <vector>

#include "games/balloon_pop/Balloon.h"
#include "games/balloon_pop/GamePlay.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/physics2d/BoxCollider2D.h"

namespace qb::games::balloon_pop {

namespace {
constexpr float kScreenMargin = 40.0f;  // reference units: a balloon this close to an edge is not aimed at
}

BalloonPopBot::BalloonPopBot() {
  // Quicker than a player's hand: the player creates the party and, as its master, wins every
  // balloon both tap in the same moment.
  tuning.reaction_min = 0.29f;
  tuning.reaction_max = 0.67f;
  tuning.error_rate = 0.22f;
}

// A balloon that is on screen and can still be popped, chosen at random.
platform::GameObject* BalloonPopBot::pick() {
  std::vector<platform::GameObject*> seen;
  const platform::Vec2 size = device().screen_size();
  for (Balloon* b : scene()->find_components<Balloon>()) {
    const auto* box = b->game_object().get_component<platform::BoxCollider2D>();
    if (b->popped() || !box || !box->enabled()) continue;
    platform::Vec2 at{0.0f};
    if (!hands().screen_point(b->transform().position(), at)) continue;
    if (at.x < kScreenMargin || at.x > size.x - kScreenMargin || at.y < kScreenMargin ||
        at.y > size.y - kScreenMargin) {
      continue;
    }
    seen.push_back(&b->game_object());
  }
  if (seen.empty()) return nullptr;
  return seen[static_cast<size_t>(random().range(0, static_cast<int>(seen.size())))];
}

void BalloonPopBot::decide(float) {
  auto* game = device().instances().get<GamePlay>();
  if (!game || !game->is_game_playing || !scene()) {
    target_ = {};
    return;
  }
  platform::GameObject* target = target_.get();
  const auto* balloon = target ? target->get_component<Balloon>() : nullptr;
  if (!balloon || balloon->popped()) {
    target = pick();
    target_ = target ? target->ref() : platform::Ref<platform::GameObject>{};
    tap_at_ = device().time().unscaled_time + reaction();
    return;
  }
  if (device().time().unscaled_time < tap_at_) return;
  platform::Vec3 aim = target->transform().position();
  if (mistake()) aim.x += random().value() < 0.5f ? -miss_offset : miss_offset;
  platform::Vec2 screen{0.0f};
  if (hands().screen_point(aim, screen)) hands().tap(screen);
  target_ = {};
}

}  // namespace qb::games::balloon_pop
