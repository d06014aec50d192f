/*
 * Declares the party manager of the stopwatch game, which holds a reference to the game script it
 * starts.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::stop_at_9 {

class StopAt9GameScript;

class NetworkManager_StopAt9 : public party::GamePartyManager<NetworkManager_StopAt9> {
 public:
  party::Ref<StopAt9GameScript> Gameplay;

  NetworkManager_StopAt9() : GamePartyManager(party::PartyTraits::own()) {}
};

}  // namespace qb::games::stop_at_9
