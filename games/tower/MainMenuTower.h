#pragma once
#include "party/MenuController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::games::tower {

class MainMenuTower : public party::GameMenuController<MainMenuTower> {
 public:
  // The four answer buttons (O, X, W, Z), shown once this match's symbols have arrived.
  platform::Ref<platform::GameObject> OptionsButtonsPanel;

  MainMenuTower() : GameMenuController(party::MenuTraits::second_family()) {}
};

}  // namespace qb::games::tower
