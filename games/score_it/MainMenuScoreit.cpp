/*
 * Connects the shared menu to this game. Starting single player goes to the game manager's
 * StartGame, and replaying gives up the room and returns to scene 0. Managers are looked up at
 * call time.
 */
#include "games/score_it/MainMenuScoreit.h"

#include "games/score_it/NetworkManager_ScoreIt.h"
#include "games/score_it/ScoreitGameManager.h"
#include "platform/engine/Device.h"

namespace qb::games::score_it {

MainMenuScoreit::MainMenuScoreit()
    : MenuController({.hide_list = party::MenuTraits::HideList::WithResults,
                      .nickname_rule = true,
                      .has_main_menu_state = true,
                      .main_menu_disconnects = false}) {}

void MainMenuScoreit::awake() {
  MenuController::awake();
  register_as(this);
}

void MainMenuScoreit::start_single_player() {
  if (auto* g = instance<ScoreitGameManager>()) g->StartGame();
}

// The scene is loaded even when no party manager is found.
void MainMenuScoreit::Replay() {
  if (auto* pm = instance<NetworkManager_ScoreIt>()) pm->LeaveRoom();
  device().load_scene(0);
}

}  // namespace qb::games::score_it
