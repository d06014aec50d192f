#pragma once
#include "party/MenuController.h"

namespace qb::games::score_it {

using party::PanelRef;
using party::TextRef;

class MainMenuScoreit : public party::MenuController {
 public:
  TextRef GameTime;
  TextRef Player_1_TimeText;
  TextRef Player_2_TimeText;
  TextRef Player_1_NameText;
  TextRef Player_2_NameText;
  PanelRef Player_1NameOBJ;
  PanelRef Player_2NameOBJ;

  MainMenuScoreit();
  void awake() override;
  // Leaves the party and goes to the hub.
  void Replay() override;

 protected:
  void start_single_player() override;
};

}  // namespace qb::games::score_it
