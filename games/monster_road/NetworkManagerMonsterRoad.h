/*
 * Gives this game its own type of the shared party manager, with second-family traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::monster_road {

class NetworkManagerMonsterRoad : public party::GamePartyManager<NetworkManagerMonsterRoad> {
 public:
  NetworkManagerMonsterRoad() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::monster_road
