/*
 * Gives Dodge its own party manager type, set up with the second-family traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::dodge {

class NetworkManagerDodge : public party::GamePartyManager<NetworkManagerDodge> {
 public:
  NetworkManagerDodge() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::dodge
