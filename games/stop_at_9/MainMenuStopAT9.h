/*
 * Declares the menu controller of the stopwatch game, which holds a reference to the game script
 * it starts.
 */
#pragma once
#include "party/MenuController.h"

namespace qb::games::stop_at_9 {

class StopAt9GameScript;

class MainMenuStopAT9 : public party::GameMenuController<MainMenuStopAT9> {
 public:
  party::Ref<StopAt9GameScript> game_play;

  MainMenuStopAT9() : GameMenuController(party::MenuTraits::own()) {}
};

}  // namespace qb::games::stop_at_9
