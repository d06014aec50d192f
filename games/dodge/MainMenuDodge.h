/*
 * Gives Dodge its own menu controller type, set up with the second-family traits.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::dodge {

class MainMenuDodge : public party::GameMenuController<MainMenuDodge> {
 public:
  MainMenuDodge() : GameMenuController(party::MenuTraits::second_family()) {}
};

}  // namespace qb::games::dodge
