#pragma once
#include "party/MenuController.h"

namespace qb::games::coins {

class MainMenuGetTheCoins : public party::GameMenuController<MainMenuGetTheCoins> {
 public:
  // The match clock; the same text as the base menu's game time.
  party::TextRef& GameTime = GameTimeText;

  MainMenuGetTheCoins() : GameMenuController(party::MenuTraits::first_family()) {}
};

}  // namespace qb::games::coins
