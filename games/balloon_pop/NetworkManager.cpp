/*
 * Passes the party's match start on to GamePlay's online start, looked up at that moment, so
 * nothing happens when no GamePlay is registered.
 */
#include "games/balloon_pop/NetworkManager.h"

#include "games/balloon_pop/GamePlay.h"

namespace qb::games::balloon_pop {

NetworkManager::NetworkManager()
    : PartyManager({.cancel_hides_connecting_panel = true, .handles_disconnected = false}) {}

void NetworkManager::awake() {
  PartyManager::awake();
  register_instance(this);
}

void NetworkManager::start_match() {
  if (auto* g = instance<GamePlay>()) g->StartGameMP();
}

}  // namespace qb::games::balloon_pop
