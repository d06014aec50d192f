/*
 * Gives this game its own type of the shared menu controller, with second-family traits.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::monster_road {

class MainmenuMonsterRoad : public party::GameMenuController<MainmenuMonsterRoad> {
 public:
  MainmenuMonsterRoad() : GameMenuController(party::MenuTraits::second_family()) {}
};

}  // namespace qb::games::monster_road
