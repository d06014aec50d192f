/*
 * Gives the match-3 scene its own party manager type, with the second-family traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::match3 {

class NetworkManagerMatch3 : public party::GamePartyManager<NetworkManagerMatch3> {
 public:
  NetworkManagerMatch3() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::match3
