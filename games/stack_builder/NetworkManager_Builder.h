/*
 * Gives the shared party manager its first-family traits and adds no further behaviour.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::stack_builder {

class NetworkManager_Builder : public party::GamePartyManager<NetworkManager_Builder> {
 public:
  NetworkManager_Builder() : GamePartyManager(party::PartyTraits::first_family()) {}
};

}  // namespace qb::games::stack_builder
