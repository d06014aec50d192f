/*
 * Passes the menu's actions on to the game: a single-player start goes to the game script, and a
 * replay leaves the room and loads scene 0 again.
 */
#include "games/stop_at_9/MainMenuStopAT9.h"

#include "games/stop_at_9/NetworkManager_StopAt9.h"
#include "games/stop_at_9/StopAt9GameScript.h"
#include "platform/ui/UiRefs.h"
#include "platform/engine/Device.h"

namespace qb::games::stop_at_9 {

MainMenuStopAT9::MainMenuStopAT9()
    : MenuController({.hide_list = party::MenuTraits::HideList::WithResults,
                      .nickname_rule = true,
                      .has_main_menu_state = true,
                      .main_menu_disconnects = false}) {}

void MainMenuStopAT9::awake() {
  MenuController::awake();
  register_as(this);
}

// Does nothing while game_play is empty.
void MainMenuStopAT9::start_single_player() {
  if (auto* g = game_play.get()) g->StartGameStopAt9();
}

// The room is left before the scene is loaded; without a network manager only the reload and the
// hiding of the results remain.
void MainMenuStopAT9::Replay() {
  if (auto* pm = instance<NetworkManager_StopAt9>()) pm->LeaveRoom();
  device().load_scene(0);
  platform::hide(ResultsPanel);
}

}  // namespace qb::games::stop_at_9
