#pragma once
#include "party/MenuController.h"

namespace qb::games::balloon_pop {

class GamePlay;

// Balloon pop's menu controller: the shortest hide list, no "MainMenu" state and no result fields
// (the game manager owns its result dialogs). Replay leaves the party (online) and reloads the
// scene, back to its menu.
class MainMenuScript : public party::GameMenuController<MainMenuScript> {
 public:
  party::PanelRef& Player_1Name = Player_1NameOBJ;  // this game's names for the name areas
  party::PanelRef& Player_2Name = Player_2NameOBJ;
  party::Ref<GamePlay> game_play;

  MainMenuScript()
      : GameMenuController({.hide_list = party::MenuTraits::HideList::Short,
                            .has_main_menu_state = false,
                            .replay = party::MenuTraits::ReplayDoes::LeaveOnlineThenReload}) {}
};

}  // namespace qb::games::balloon_pop
