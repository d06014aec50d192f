/*
 * Binds the shared party manager to this game with the second family's traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::racer {

class NetworkManager_Racer : public party::GamePartyManager<NetworkManager_Racer> {
 public:
  NetworkManager_Racer() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::racer
