/*
 * Gives this game's menu controller its traits, passing match3_menu() to the CRTP base.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::match3 {

party::MenuTraits match3_menu();

class MainemnuMatch3 : public party::GameMenuController<MainemnuMatch3> {
 public:
  MainemnuMatch3() : GameMenuController(match3_menu()) {}
};

}  // namespace qb::games::match3
