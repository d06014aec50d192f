#pragma once
// One builder for a game scene's framework: the camera, the sounds and sharing, the game manager
// and the party manager on their networked views, the menu controller, the shared menus and the
// per-player HUD (name and score cards, an optional match clock, floating name labels). A game's
// Scene.cpp calls build_game_rig and then adds only its own content (docs/games.md).
#include <functional>
#include <string>
#include <type_traits>

#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "party/OnlineMenus.h"
#include "party/PartyManager.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Placement.h"
#include "platform/ui/Theme.h"
#include "shell/Soundmanager.h"

namespace qb::platform {
class Camera;
}

namespace qb::party {

struct RigCamera {
  bool orthographic = true;
  float orthographic_size = 6.4f;  // half the view height, world units (7.2 x 12.8 at 100 units/screen unit)
  float field_of_view = 60.0f;     // vertical, degrees (perspective)
  platform::Vec3 position{0.0f, 0.0f, -10.0f};    // world units
  platform::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along +z
  platform::Color background = platform::Theme::background;
};

struct RigSounds {
  std::string click = "click";  // Soundmanager's click (the Play button)
  std::string user_click;       // Soundmanager's second clip, if the game plays one
  std::string music;            // with music or game_over set, a SoundManager is built too
  std::string game_over;
};

// The per-player HUD along the top of the gameplay screen: "Player_1NameOBJ" and
// "Player_2NameOBJ" cards, each with the nickname and the score or time, and a clock card between
// them. Object names are the menu's field names unless changed here.
struct RigHud {
  bool name_cards = true;
  bool clock = false;                    // "GameTimeText" between the cards
  std::string clock_caption = "TIME";
  std::string clock_text;                // the clock's text before the first tick
  std::string score_text = "0";          // each score text before the match
  float score_font = platform::Theme::font_title;  // smaller for long times ("8.976543")
  std::string score_names[2] = {"Player_1_TimeText", "Player_2_TimeText"};
  std::string clock_name = "GameTimeText";
  float height = 150.0f;                 // screen reference units
  // Floating labels "Player_1_Name_Display" / "Player_2_Name_Display" over the players' objects
  // (hidden until an actor calls DisplayPlayerName::follow).
  bool name_labels = false;
  platform::Vec2 name_label_size{240.0f, 52.0f};   // reference units
  platform::Vec2 name_label_offset{0.0f, -90.0f};  // from the target's screen point, y down
  float name_label_top_inset = 0.0f;  // reference units: a label never rises into this band at the top
};

struct RigOptions {
  std::string title;    // the game's name on its menu screen
  std::string tagline;  // one line on how to play
  RigCamera camera;
  RigSounds sounds;
  RigHud hud;
  bool results = true;  // the results card and the win/lose/draw banners
  std::string replay_label = "Play again";
  std::string leave_label = "Leave";
  bool countdown_blocks_input = true;  // false: taps reach the game during the in-game countdown
  // The in-game countdown's round badge, in screen reference units (centred by default).
  platform::Placement countdown_badge = platform::Placement::centered(320, 320);
  // Where the gameplay screen's "MatchMenuButton" goes (when the game names a method for it).
  platform::Placement match_menu_placement = platform::Placement::at(
      platform::Anchor::BottomLeft, {200.0f, 64.0f}, {platform::Theme::screen_margin, -40.0f});
  std::string match_menu_label = "Menu";
  int game_view_id = 1;   // the game manager's networked view
  int party_view_id = 2;  // the party manager's networked view
};

// The game's buttons, as methods of its game manager (unset: no such button).
template <class Game>
struct RigButtons {
  void (Game::*play)() = nullptr;        // Play: the single-player start; unset hides Play
  void (Game::*replay)() = nullptr;      // the results' replay button (table B)
  void (Game::*leave)() = nullptr;       // the results' second button; unset: the menu's Replay
  void (Game::*match_menu)() = nullptr;  // "MatchMenuButton" on the gameplay screen
  void (Game::*menu)() = nullptr;        // both of the last two, where one method serves (MainMenu)
};

template <class Game, class Menu, class Party>
struct GameRig {
  Game& game;
  Menu& menu;
  Party& party;
  platform::Camera& camera;
  shell::Soundmanager& sound_manager;
  OnlineMenus menus;  // canvas, main_menu_screen, game_play_screen (the game's HUD goes here)
};

// A click handler that calls `method` on `target` while it lives; empty for a null method.
template <class C>
std::function<void()> call_while_alive(C& target, void (C::*method)()) {
  if (!method) return {};
  return [ref = target.template ref<C>(), method] {
    if (C* c = ref.get()) (c->*method)();
  };
}

namespace rig_detail {
struct Services {
  platform::Camera* camera;
  shell::Soundmanager* sound_manager;
};
struct Actions {
  std::function<void()> play, replay, leave, match_menu;
};
Services build_services(platform::Scene& scene, const RigOptions& options);
platform::GameObject& manager_object(platform::Scene& scene, const char* name, int view_id);
OnlineMenus build_menus(platform::Scene& scene, MenuController& menu, PartyManager& party, MatchFlow& game,
                        shell::Soundmanager& sounds, const RigOptions& options, const Actions& actions);
}  // namespace rig_detail

// Builds the framework of a game scene in the order a scene editor would hold it: "Main Camera",
// "Soundmanager" (and "SoundManager"), "ShareAndRate", "GameManager" (Game), "NetworkManager"
// (Party), "MenuController" (Menu), then the canvas with the shared menus and the HUD. The fields
// by which the classes reach each other are set too, where a class has them: the menu's and the
// party manager's `game_play` / `Gameplay` (the game manager) and the game manager's
// `sound_manager` (the scene's Soundmanager).
template <class Game, class Menu, class Party>
GameRig<Game, Menu, Party> build_game_rig(platform::Scene& scene, const RigOptions& options,
                                          const RigButtons<Game>& buttons) {
  static_assert(std::is_base_of_v<MatchFlow, Game> && std::is_base_of_v<MenuController, Menu> &&
                    std::is_base_of_v<PartyManager, Party>,
                "build_game_rig<GameManager, MenuController, PartyManager>");
  const rig_detail::Services services = rig_detail::build_services(scene, options);
  Game& game = rig_detail::manager_object(scene, "GameManager", options.game_view_id).template add_component<Game>();
  Party& party =
      rig_detail::manager_object(scene, "NetworkManager", options.party_view_id).template add_component<Party>();
  Menu& menu = scene.create_object("MenuController").template add_component<Menu>();
  const rig_detail::Actions actions{call_while_alive(game, buttons.play), call_while_alive(game, buttons.replay),
                                    call_while_alive(game, buttons.leave ? buttons.leave : buttons.menu),
                                    call_while_alive(game, buttons.match_menu ? buttons.match_menu : buttons.menu)};
  OnlineMenus menus =
      rig_detail::build_menus(scene, menu, party, game, *services.sound_manager, options, actions);
  if constexpr (requires(Menu& m, Ref<Game> g) { m.game_play = g; }) menu.game_play = game.template ref<Game>();
  if constexpr (requires(Party& p, Ref<Game> g) { p.Gameplay = g; }) party.Gameplay = game.template ref<Game>();
  if constexpr (requires(Game& g, Ref<shell::Soundmanager> s) { g.sound_manager = s; }) {
    game.sound_manager = services.sound_manager->template ref<shell::Soundmanager>();
  }
  return {game, menu, party, *services.camera, *services.sound_manager, menus};
}

}  // namespace qb::party
