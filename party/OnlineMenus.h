#pragma once
// The panels every game scene shares, built once: the game's menu screen, the gameplay screen, the
// online party flow, the party and in-game countdowns, results and the replay handshake, and the
// nickname panel. Object names are the menu controller's field names, so scripted play and tests
// find them by those names.
#include <functional>
#include <string>

#include "platform/ui/Placement.h"

namespace qb::platform {
class GameObject;
class Scene;
}  // namespace qb::platform

namespace qb::party {

class MenuController;
class PartyManager;
class MatchFlow;

struct OnlineMenuOptions {
  std::string title;                       // the game's name on its menu screen
  std::string tagline;                     // one line on how to play
  bool single_player = true;               // show the "Play" button (Play_Button_Click)
  bool results = true;                     // build ResultsPanel and the win/lose/draw panels
  std::function<void()> replay;            // the results' replay button (table B), if any
  std::string replay_label = "Play again";
  std::function<void()> leave;             // the results' second button; unset: the menu's Replay
  std::string leave_label = "Leave";
  bool countdown_blocks_input = true;      // the in-game countdown's dimming layer swallows taps
  // Where the in-game countdown's round badge sits on the screen (a game moves it clear of its own
  // controls).
  platform::Placement countdown_badge = platform::Placement::centered(320, 320);
};

struct OnlineMenus {
  platform::GameObject* canvas = nullptr;
  platform::GameObject* main_menu_screen = nullptr;  // add the game's own menu content here
  platform::GameObject* game_play_screen = nullptr;  // add the game's HUD here
  platform::GameObject* game_layer = nullptr;        // the rig's layer under its HUD (backgrounds, boards)
  platform::GameObject* results_card = nullptr;      // ResultsPanel's card, when built
};

// Builds the shared panels into `scene`, sets the menu controller's fields, wires the buttons to
// the menu, the party manager and the game manager, and registers the member-list row template.
OnlineMenus build_online_menus(platform::Scene& scene, MenuController& menu, PartyManager& party,
                               MatchFlow& flow, const OnlineMenuOptions& options);

}  // namespace qb::party
