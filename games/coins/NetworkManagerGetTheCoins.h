/*
 * Gives this game its own party manager type, set up with the first family's traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::coins {

class NetworkManagerGetTheCoins : public party::GamePartyManager<NetworkManagerGetTheCoins> {
 public:
  NetworkManagerGetTheCoins() : GamePartyManager(party::PartyTraits::first_family()) {}
};

}  // namespace qb::games::coins
