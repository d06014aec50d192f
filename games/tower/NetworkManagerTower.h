/*
 * Sets up the shared party manager for Tower with the second family's traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::tower {

class NetworkManagerTower : public party::GamePartyManager<NetworkManagerTower> {
 public:
  NetworkManagerTower() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::tower
