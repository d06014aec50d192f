/*
 * Gives the shared party manager a type of this game's own, with the second-family traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::helix_jump {

class NetworkManagerHelixJump : public party::GamePartyManager<NetworkManagerHelixJump> {
 public:
  NetworkManagerHelixJump() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::helix_jump
