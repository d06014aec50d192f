/*
 * Starts the multiplayer game on the game script when the party layer begins a match.
 */
#include "games/stop_at_9/NetworkManager_StopAt9.h"

#include "games/stop_at_9/StopAt9GameScript.h"

namespace qb::games::stop_at_9 {

NetworkManager_StopAt9::NetworkManager_StopAt9()
    : PartyManager({.cancel_hides_connecting_panel = true, .handles_disconnected = true}) {}

void NetworkManager_StopAt9::awake() {
  PartyManager::awake();
  register_instance(this);
}

// With no game script in Gameplay, the start of a match has no effect here.
void NetworkManager_StopAt9::start_match() {
  if (auto* g = Gameplay.get()) g->StartMPGame();
}

}  // namespace qb::games::stop_at_9
