/*
 * Lets a ball that has not fallen collect the coins it touches. The coin hides itself first, then
 * the game manager counts the point.
 */
#include "games/coins/BallGetTheCoins.h"

#include "games/coins/Coin_GetTheCoins.h"
#include "games/coins/GameManagerGetTheCoins.h"
#include "platform/engine/Contact.h"
#include "platform/engine/GameObject.h"

namespace qb::games::coins {

void BallGetTheCoins::on_trigger_enter(const platform::Collision& other) {
  platform::GameObject* touched = other.other.get();
  // A fallen ball has already cost its point, so it earns nothing more.
  if (fallen || !touched) return;
  auto* coin = touched->get_component_in_parent<Coin_GetTheCoins>();
  if (!coin || !coin->collectable()) return;
  coin->CollectCoin();
  if (auto* game = instance<GameManagerGetTheCoins>()) game->CoinCollected();
}

}  // namespace qb::games::coins
