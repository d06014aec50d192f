#pragma once
#include "party/MenuController.h"

namespace qb::games::tap_bird {

class TapBirdGameplay;

// Tap bird's menu controller: landscape, its own Replay (a new flight alone, the replay
// handshake online) and the extra MainMenu operation.
class MainMenuTapBird : public party::GameMenuController<MainMenuTapBird> {
 public:
  party::Ref<TapBirdGameplay> game_play;
  // Tap bird's names for the shared score texts.
  party::TextRef& Player_1_ScoreText = Player_1_TimeText;
  party::TextRef& Player_2_ScoreText = Player_2_TimeText;

  MainMenuTapBird();

  void Replay() override;
  void MainMenu() { UiUpdateCall("MainMenu"); }

 protected:
  void before_menu_start() override;
};

}  // namespace qb::games::tap_bird
