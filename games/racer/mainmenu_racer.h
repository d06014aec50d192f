/*
 * Ties the shared menu controller to the racer by handing it the traits from racer_menu().
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::racer {

party::MenuTraits racer_menu();

class mainmenu_racer : public party::GameMenuController<mainmenu_racer> {
 public:
  mainmenu_racer() : GameMenuController(racer_menu()) {}
};

}  // namespace qb::games::racer
