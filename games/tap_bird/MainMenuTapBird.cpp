/*
 * Fits the shared menu controller to this game with its own traits, a landscape screen and a
 * Replay passed on to game_play.
 */
#include "games/tap_bird/MainMenuTapBird.h"

#include "games/tap_bird/TapBirdGameplay.h"
#include "platform/engine/Device.h"
#include "platform/engine/SceneRegistry.h"

namespace qb::games::tap_bird {

MainMenuTapBird::MainMenuTapBird()
    : GameMenuController([] {
        // Built in a lambda because the base class needs the finished traits before this
        // constructor's body runs.
        party::MenuTraits t = party::MenuTraits::own();
        t.replay = party::MenuTraits::ReplayDoes::Custom;
        return t;
      }()) {}

void MainMenuTapBird::before_menu_start() {
  device().set_orientation(platform::Orientation::Landscape);
}

void MainMenuTapBird::Replay() {
  if (auto* g = game_play.get()) g->Replay();
}

}  // namespace qb::games::tap_bird
