/*
 * Hands the start of a party match to the game manager's StartGame_MP; when the lookup finds no
 * game manager, the start does nothing.
 */
#include "games/score_it/NetworkManager_ScoreIt.h"

#include "games/score_it/ScoreitGameManager.h"

namespace qb::games::score_it {

NetworkManager_ScoreIt::NetworkManager_ScoreIt()
    : PartyManager({.cancel_hides_connecting_panel = false, .handles_disconnected = true}) {}

void NetworkManager_ScoreIt::awake() {
  PartyManager::awake();
  register_instance(this);
}

void NetworkManager_ScoreIt::start_match() {
  if (auto* g = instance<ScoreitGameManager>()) g->StartGame_MP();
}

}  // namespace qb::games::score_it
