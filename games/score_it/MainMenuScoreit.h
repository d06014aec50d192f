#pragma once
#include "party/MenuController.h"

namespace qb::games::score_it {

class MainMenuScoreit : public party::GameMenuController<MainMenuScoreit> {
 public:
  party::TextRef& GameTime = GameTimeText;  // this game's name for the match clock

  MainMenuScoreit() : GameMenuController(party::MenuTraits::first_family()) {}
};

}  // namespace qb::games::score_it
