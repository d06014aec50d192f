#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Button;
class InputField;
class Text;
}  // namespace qb::platform

namespace qb::shell {
class Soundmanager;
}

namespace qb::party {

class DisplayPlayerName;
class ResultBoard;
using platform::Ref;
using PanelRef = Ref<platform::GameObject>;
using TextRef = Ref<platform::Text>;

// How one game's menu controller differs from the common pattern (its row of the table of
// differences).
struct MenuTraits {
  // Which panels UiUpdateCall hides before it shows a state.
  enum class HideList {
    Short,                  // Balloon pop: the online panels, the nickname panel, the gameplay screen
    WithResults,            // the result and replay panels first, then the short list
    WithResultsNoNickname,  // as WithResults without the nickname panel
  };
  HideList hide_list = HideList::WithResults;
  bool nickname_rule = true;           // the save button needs more than 2 characters
  bool has_main_menu_state = true;     // "MainMenu" shows the menu screen (not in Balloon pop)
  bool main_menu_disconnects = false;  // "MainMenu" first disconnects when connected
  // What the menu's Replay does (the results' leave button).
  enum class ReplayDoes {
    LeaveRoomThenHub,         // the party manager's LeaveRoom, hide ResultsPanel, load scene 0
    CancelConnectionThenHub,  // the party manager's CancelConnection, then load scene 0
    LeaveOnlineThenReload,    // online, LeaveRoom; then reload this scene (Balloon pop)
    Custom,                   // the game's class overrides Replay (Tap bird)
  };
  ReplayDoes replay = ReplayDoes::LeaveRoomThenHub;

  // Presets per family; change single fields of the copy for a game's own row.
  static constexpr MenuTraits first_family() { return {}; }
  static constexpr MenuTraits second_family() {
    MenuTraits t;
    t.main_menu_disconnects = true;
    t.replay = ReplayDoes::CancelConnectionThenHub;
    return t;
  }
  static constexpr MenuTraits own() { return {}; }
};

// The game menu panel controller: owns the scene's shared panels and texts and switches them by
// state name. Each game derives its class (`MainMenuStopAT9`, ...) with its own leading fields,
// its single-player start and its `Replay`.
class MenuController : public platform::Component {
 public:
  // --- the per-player HUD (the rig's name cards and labels set them; any may be unset) -----------
  PanelRef Player_1NameOBJ;  // name areas; the second shows only online
  PanelRef Player_2NameOBJ;
  TextRef Player_1_NameText;  // nicknames
  TextRef Player_2_NameText;
  TextRef Player_1_TimeText;  // each player's score or time
  TextRef Player_2_TimeText;
  TextRef GameTimeText;       // the match clock
  Ref<DisplayPlayerName> Player_1_Name_Display;  // floating name labels the players' actors follow
  Ref<DisplayPlayerName> Player_2_Name_Display;
  // --- fields common to every game menu (editor-set) -------------------------------------------
  TextRef PartyNametext;
  PanelRef CountDownpanel;
  PanelRef NicknamePanel;
  Ref<platform::InputField> NickNameText;
  Ref<platform::Button> SaveNameButton;
  TextRef CountDownParty;
  PanelRef ConnectingPanel;
  PanelRef ConnectionFailedPanel;
  PanelRef GeneratingCodePanel;
  PanelRef GenerateCodePanel;
  PanelRef IntroduceCodePanel;
  PanelRef ValidatingInviteCodePanel;
  PanelRef MultiplayerManiMenu;
  PanelRef main_menu_screen;
  PanelRef Game_play_screen;
  Ref<shell::Soundmanager> sound_manager;
  PanelRef ReplayRequestRecieved;
  PanelRef WaotingForReplayResponse;
  PanelRef ReplayRequestRejected;
  TextRef ReplayRequestRejectedText;  // its line: a rejection, or the other player having left
  static constexpr const char* kRejectedLine = "Your friend does not\nwant a rematch.";
  static constexpr const char* kOtherLeftLine = "Your friend left\nthe match.";
  PanelRef CountDownTimerObject;
  TextRef CountDownText;
  // --- result fields (every game but Balloon pop) ------------------------------------------------
  PanelRef ResultsPanel;
  TextRef ResultsText;
  PanelRef YouWinPanel;
  PanelRef YoulosePanel;
  PanelRef DrawPanel;
  // The results card's rows and target line (party/ResultBoard.h); MatchFlow fills it.
  Ref<ResultBoard> ResultsBoard;

  // The game manager's single-player start, called by Play (set by the rig).
  std::function<void()> single_player_start;

  explicit MenuController(MenuTraits traits);

  void Play_Button_Click();
  void SaveNickName();
  // As the traits say (ReplayDoes); a game with ReplayDoes::Custom overrides it.
  virtual void Replay();
  void ExitGame();
  void UiUpdateCall(const std::string& x);

  const MenuTraits& traits() const { return traits_; }

  void awake() override;
  void start() override;
  void update() override;

 protected:
  // The game's single-player start (table of differences): `single_player_start` unless overridden.
  virtual void start_single_player();
  // Game-specific steps of start: before (Tap bird: orientation) and after (Dodge: the spawner).
  virtual void before_menu_start() {}
  virtual void after_menu_start() {}
  // Registers the derived class as its own static instance (the base registers as MenuController).
  template <class T>
  void register_as(T* self) {
    register_instance<T>(self);
  }

 private:
  void hide_switchable_panels();
  // Escape: one step back (see the definition).
  void go_back();
  MenuTraits traits_;
  std::map<std::string, std::function<void()>, std::less<>> states_;
};

// A game's menu controller class derives from this to be its own static instance as well:
//   class MainMenuDodge : public party::GameMenuController<MainMenuDodge> { ... };
template <class Self>
class GameMenuController : public MenuController {
 public:
  explicit GameMenuController(MenuTraits traits) : MenuController(traits) {}
  void awake() override {
    MenuController::awake();
    register_instance<Self>(static_cast<Self*>(this));
  }
};

}  // namespace qb::party
