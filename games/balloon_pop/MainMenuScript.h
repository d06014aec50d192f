#pragma once
#include "party/MenuController.h"

namespace qb::games::balloon_pop {

class GamePlay;
using party::PanelRef;

// Balloon pop's menu controller: the shortest hide list, no "MainMenu" state and no result fields
// (the game manager owns its result dialogs).
class MainMenuScript : public party::MenuController {
 public:
  PanelRef Player_1Name;  // name areas; the texts inside get the nicknames online
  PanelRef Player_2Name;
  party::Ref<GamePlay> game_play;

  MainMenuScript();
  void awake() override;
  // Online: leave the party first. Then the scene reloads, back to its menu.
  void Replay() override;

 protected:
  void start_single_player() override;
};

}  // namespace qb::games::balloon_pop
