/*
 * Sets up the shared party menu for this game with the second family of menu traits.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::platform_jumper {

class MainMenuPlatforms : public party::GameMenuController<MainMenuPlatforms> {
 public:
  MainMenuPlatforms() : GameMenuController(party::MenuTraits::second_family()) {}
};

}  // namespace qb::games::platform_jumper
