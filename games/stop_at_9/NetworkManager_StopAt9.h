#pragma once
#include "party/PartyManager.h"

namespace qb::games::stop_at_9 {

class StopAt9GameScript;

class NetworkManager_StopAt9 : public party::PartyManager {
 public:
  party::Ref<StopAt9GameScript> Gameplay;

  NetworkManager_StopAt9();
  void awake() override;

 protected:
  void start_match() override;
};

}  // namespace qb::games::stop_at_9
