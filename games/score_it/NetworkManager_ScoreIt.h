/*
 * Ties the shared party manager to this game's type with the first-family traits.
 */
#pragma once
#include "party/PartyManager.h"

namespace qb::games::score_it {

class NetworkManager_ScoreIt : public party::GamePartyManager<NetworkManager_ScoreIt> {
 public:
  NetworkManager_ScoreIt() : GamePartyManager(party::PartyTraits::first_family()) {}
};

}  // namespace qb::games::score_it
