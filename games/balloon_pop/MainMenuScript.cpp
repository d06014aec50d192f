/*
 * Links the menu to the match: a single-player start goes straight to GamePlay, or does nothing
 * while game_play is empty. Replay does not restart a match itself; it reloads the scene, and in
 * "MP" mode first has the NetworkManager leave the room.
 */
#include "games/balloon_pop/MainMenuScript.h"

#include "games/balloon_pop/GamePlay.h"
#include "games/balloon_pop/NetworkManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"

namespace qb::games::balloon_pop {

MainMenuScript::MainMenuScript()
    : MenuController({.hide_list = party::MenuTraits::HideList::Short,
                      .nickname_rule = true,
                      .has_main_menu_state = false,
                      .main_menu_disconnects = false}) {}

void MainMenuScript::awake() {
  MenuController::awake();
  register_as(this);
}

void MainMenuScript::start_single_player() {
  if (auto* g = game_play.get()) g->StartGame();
}

void MainMenuScript::Replay() {
  if (device().settings().get_string("GameMode") == "MP") {
    if (auto* pm = instance<NetworkManager>()) pm->LeaveRoom();
  }
  device().reload_scene();
}

}  // namespace qb::games::balloon_pop
