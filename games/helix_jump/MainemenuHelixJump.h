#pragma once
#include "party/MenuController.h"

namespace qb::games::helix_jump {

// The second family's menu without the nickname length rule; the nickname panel is not among the
// panels a state change hides.
inline party::MenuTraits helix_jump_menu() {
  party::MenuTraits t = party::MenuTraits::second_family();
  t.hide_list = party::MenuTraits::HideList::WithResultsNoNickname;
  t.nickname_rule = false;
  return t;
}

class MainemenuHelixJump : public party::GameMenuController<MainemenuHelixJump> {
 public:
  MainemenuHelixJump() : GameMenuController(helix_jump_menu()) {}
};

}  // namespace qb::games::helix_jump
