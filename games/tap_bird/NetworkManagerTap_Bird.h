#pragma once
#include "party/PartyManager.h"

namespace qb::games::tap_bird {

class TapBirdGameplay;

class NetworkManagerTap_Bird : public party::GamePartyManager<NetworkManagerTap_Bird> {
 public:
  party::Ref<TapBirdGameplay> Gameplay;

  NetworkManagerTap_Bird() : GamePartyManager(party::PartyTraits::own()) {}

 protected:
  // The party countdown ends in the game manager's Inite_MP.
  void start_match() override;
};

}  // namespace qb::games::tap_bird
