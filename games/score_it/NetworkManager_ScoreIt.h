#pragma once
#include "party/PartyManager.h"

namespace qb::games::score_it {

class NetworkManager_ScoreIt : public party::PartyManager {
 public:
  NetworkManager_ScoreIt();
  void awake() override;

 protected:
  void start_match() override;
};

}  // namespace qb::games::score_it
