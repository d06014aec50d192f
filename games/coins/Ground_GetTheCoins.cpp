/*
 * Turns whatever enters the ground's trigger into the foul sound and one call on the game manager:
 * BallFell for a ball, SomethingFell for the rest.
 */
#include "games/coins/Ground_GetTheCoins.h"

#include "games/coins/BallGetTheCoins.h"
#include "games/coins/GameManagerGetTheCoins.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Contact.h"
#include "platform/engine/GameObject.h"

namespace qb::games::coins {

void Ground_GetTheCoins::on_trigger_enter(const platform::Collision& other) {
  platform::GameObject* touched = other.other.get();
  if (!touched) return;
  auto* game = instance<GameManagerGetTheCoins>();
  auto* ball = touched->get_component_in_parent<BallGetTheCoins>();
  // A ball made of several colliders enters once per collider: only the first counts.
  if (ball && ball->fallen) return;
  if (auto* ac = game_object().get_component<platform::AudioSource>()) ac->play_one_shot(FoulSFX);
  if (!game) return;
  if (ball) {
    // Set before BallFell, so that another enter of the same ball stops at the check above.
    ball->fallen = true;
    game->BallFell(ball->game_object());
  } else {
    game->SomethingFell();
  }
}

}  // namespace qb::games::coins
