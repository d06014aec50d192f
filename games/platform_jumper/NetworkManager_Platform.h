/*
 * Sets up the shared party manager for this game with the second family of party traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::platform_jumper {

class NetworkManager_Platform : public party::GamePartyManager<NetworkManager_Platform> {
 public:
  NetworkManager_Platform() : GamePartyManager(party::PartyTraits::second_family()) {}
};

}  // namespace qb::games::platform_jumper
