/*
 * Switches a game's menu panels by state name and answers the menu's buttons and the Escape key.
 * UiUpdateCall() first hides the switchable panels, then runs the named state's handler from a
 * table that the constructor fills according to the traits. The same traits decide which panels
 * are hidden, whether the save button follows the nickname's length and how Replay() leaves a
 * match.
 */
#include "party/MenuController.h"

#include "party/PartyManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"
#include "shell/Soundmanager.h"

namespace qb::party {

using platform::hide;
using platform::set_interactable;
using platform::set_text;
using platform::show;
using platform::shown;
using platform::text_of;
using platform::text_units;

// Each handler keeps a pointer to the panel member, not the panel, because the panel fields are
// filled after construction; the field is read when its state is shown.
MenuController::MenuController(MenuTraits traits) : traits_(traits) {
  auto show_only = [this](PanelRef MenuController::*panel) { return [this, panel] { show(this->*panel); }; };
  states_ = {
      {"MultiplayerMainMenu", show_only(&MenuController::MultiplayerManiMenu)},
      {"GeneratingCode", show_only(&MenuController::GeneratingCodePanel)},
      {"JoinedRoom", show_only(&MenuController::GenerateCodePanel)},
      {"IntroduceCode", show_only(&MenuController::IntroduceCodePanel)},
      {"ValidatingCode", show_only(&MenuController::ValidatingInviteCodePanel)},
      {"JoinRoomFailed", show_only(&MenuController::ConnectionFailedPanel)},
      {"Gameplay",
       [this] {
         // The switch has just hidden the gameplay screen, so it is shown again here. The menu
         // screen is in no hide list and would otherwise stay up.
         show(Game_play_screen);
         hide(main_menu_screen);
       }},
      {"leaveRoom", [] {}},
  };
  // Without this entry, UiUpdateCall("MainMenu") only hides panels.
  if (traits_.has_main_menu_state) {
    states_["MainMenu"] = [this] {
      if (traits_.main_menu_disconnects) {
        auto* net = device().subsystem<platform::NetworkService>();
        if (net && net->is_connected()) net->disconnect();
      }
      show(main_menu_screen);
    };
  }
}

void MenuController::awake() {
  // GameMenuController::awake() calls this before registering the derived type, so the menu can be
  // looked up under both.
  register_instance<MenuController>(this);
}

void MenuController::start() {
  before_menu_start();
  // A nickname of another type, or an empty one, counts as none.
  if (!shell::has_nickname(device().settings())) show(NicknamePanel);
  after_menu_start();
}

void MenuController::update() {
  if (const auto* input = device().subsystem<platform::Input>(); input && input->key_down("escape"))
    go_back();
  // With the panel open, "ab" keeps the button disabled and "abc" enables it.
  if (!traits_.nickname_rule || !shown(NicknamePanel)) return;
  set_interactable(SaveNameButton, text_units(text_of(NickNameText)) > 2);
}

void MenuController::go_back() {
  // From the code entry or a failed join back to the online menu; from the game's own menu, with
  // nothing over it, to the hub. Elsewhere (a party, a match) Escape does nothing: leaving those
  // has buttons that say what happens.
  if (shown(IntroduceCodePanel) || shown(ConnectionFailedPanel)) {
    UiUpdateCall("MultiplayerMainMenu");
    return;
  }
  // Popups open over a menu screen that stays shown, so testing that screen alone would leave for
  // the hub from underneath one of them.
  const PanelRef* over[] = {&NicknamePanel,     &ConnectingPanel,           &GeneratingCodePanel,
                            &GenerateCodePanel, &ValidatingInviteCodePanel, &MultiplayerManiMenu,
                            &Game_play_screen};
  for (const PanelRef* p : over) {
    if (shown(*p)) return;
  }
  if (shown(main_menu_screen)) ExitGame();
}

void MenuController::SaveNickName() {
  shell::set(device().settings(), shell::kPlayerName, text_of(NickNameText));
  // No state is called "null", so this only hides panels.
  UiUpdateCall("null");
  // The saved name closes its panel also where the state switches leave it alone.
  hide(NicknamePanel);
}

void MenuController::Play_Button_Click() {
  // Stored before the start runs, so code started by it already reads single player.
  shell::set_game_mode(device().settings(), shell::GameMode::SinglePlayer);
  if (auto* s = sound_manager.get()) s->play_click();
  hide(main_menu_screen);
  show(Game_play_screen);
  start_single_player();
}

void MenuController::start_single_player() {
  // Calling an empty std::function would throw.
  if (single_player_start) single_player_start();
}

void MenuController::Replay() {
  auto* party = instance<PartyManager>();
  switch (traits_.replay) {
    case MenuTraits::ReplayDoes::LeaveRoomThenHub:
      if (party) party->LeaveRoom();
      device().load_scene(0);
      hide(ResultsPanel);
      break;
    case MenuTraits::ReplayDoes::CancelConnectionThenHub:
      if (party) party->CancelConnection();
      device().load_scene(0);
      break;
    case MenuTraits::ReplayDoes::LeaveOnlineThenReload:
      if (party && shell::online(device().settings())) party->LeaveRoom();
      device().reload_scene();
      break;
    case MenuTraits::ReplayDoes::Custom:
      log().error("menu '{}' says its Replay is its own but does not override it", game_object().name());
      break;
  }
}

void MenuController::ExitGame() {
  device().load_scene(0);
}

// WithResults hides 14 panels, WithResultsNoNickname 13 and Short 9. ResultsPanel and
// main_menu_screen are in none of these lists, so other code has to hide them.
void MenuController::hide_switchable_panels() {
  if (traits_.hide_list != MenuTraits::HideList::Short) {
    for (const PanelRef* p :
         {&YoulosePanel, &YouWinPanel, &DrawPanel, &ReplayRequestRecieved, &WaotingForReplayResponse}) {
      hide(*p);
    }
  }
  for (const PanelRef* p :
       {&MultiplayerManiMenu, &ConnectingPanel, &ConnectionFailedPanel, &GeneratingCodePanel,
        &GenerateCodePanel, &IntroduceCodePanel, &ValidatingInviteCodePanel}) {
    hide(*p);
  }
  if (traits_.hide_list != MenuTraits::HideList::WithResultsNoNickname) hide(NicknamePanel);
  hide(Game_play_screen);
}

void MenuController::UiUpdateCall(const std::string& x) {
  hide_switchable_panels();
  // A lookup with [] would insert an empty handler for an unknown name and then call it.
  if (auto it = states_.find(x); it != states_.end()) it->second();
}

}  // namespace qb::party
