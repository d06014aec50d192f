/*
 * Passes the end of the party countdown to the game manager's Inite_MP, or logs an error when none
 * is set.
 */
#include "games/tap_bird/NetworkManagerTap_Bird.h"

#include "games/tap_bird/TapBirdGameplay.h"
#include "platform/engine/Log.h"

namespace qb::games::tap_bird {

void NetworkManagerTap_Bird::start_match() {
  if (auto* g = Gameplay.get()) {
    g->Inite_MP();
  } else {
    log().error("Tap bird: the party countdown ended but no game manager is set");
  }
}

}  // namespace qb::games::tap_bird
