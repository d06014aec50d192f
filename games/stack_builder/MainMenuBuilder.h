/*
 * Gives the shared game menu its first-family traits and adds nothing more.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::stack_builder {

class MainMenuBuilder : public party::GameMenuController<MainMenuBuilder> {
 public:
  MainMenuBuilder() : GameMenuController(party::MenuTraits::first_family()) {}
};

}  // namespace qb::games::stack_builder
