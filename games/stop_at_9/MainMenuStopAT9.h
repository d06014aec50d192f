#pragma once
#include "party/MenuController.h"

namespace qb::games::stop_at_9 {

class StopAt9GameScript;
using party::PanelRef;
using party::TextRef;

class MainMenuStopAT9 : public party::MenuController {
 public:
  TextRef Player_1_TimeText;
  TextRef Player_2_TimeText;
  TextRef Player_1_NameText;
  TextRef Player_2_NameText;
  PanelRef Player_1NameOBJ;
  PanelRef Player_2NameOBJ;
  party::Ref<StopAt9GameScript> game_play;

  MainMenuStopAT9();
  void awake() override;
  void Replay() override;

 protected:
  void start_single_player() override;
};

}  // namespace qb::games::stop_at_9
