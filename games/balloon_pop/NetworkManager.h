#pragma once
#include "party/PartyManager.h"

namespace qb::games::balloon_pop {

// Balloon pop's party manager: cancelling hides the connecting panel, and a lost connection
// leaves the panels as they are.
class NetworkManager : public party::GamePartyManager<NetworkManager> {
 public:
  NetworkManager() : GamePartyManager({.cancel_hides_connecting_panel = true, .handles_disconnected = false}) {}
};

}  // namespace qb::games::balloon_pop
