#pragma once
#include "party/PartyManager.h"

namespace qb::games::balloon_pop {

// Balloon pop's party manager: cancelling hides the connecting panel, and a lost connection
// leaves the panels as they are.
class NetworkManager : public party::PartyManager {
 public:
  NetworkManager();
  void awake() override;

 protected:
  void start_match() override;
};

}  // namespace qb::games::balloon_pop
