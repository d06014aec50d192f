#include "games/stop_at_9/Scene.h"

#include "games/stop_at_9/MainMenuStopAT9.h"
#include "games/stop_at_9/NetworkManager_StopAt9.h"
#include "games/stop_at_9/StopAt9Bot.h"
#include "games/stop_at_9/StopAt9GameScript.h"
#include "party/GameRig.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::stop_at_9 {

using namespace qb::platform;

namespace {
// Editor-set values of this scene.
constexpr float kStopwatchCardHeight = 320.0f;
constexpr float kStopButtonSize = 300.0f;
constexpr float kStopwatchY = -120.0f;  // the card's centre from the screen's, reference units
// The goal line under the HUD: the result banner covers it, so it never peeks out beside the card.
constexpr float kGoalTop = 226.0f;  // reference units from the top of the screen
}  // namespace

void build_scene(Scene& scene) {
  party::RigOptions options;
  options.title = "Stop at 9";
  options.tagline = "Stop the stopwatch at exactly\n9 seconds. It hides after 4!";
  options.hud.score_font = Theme::font_heading;  // times such as "8.976543"
  options.match_menu_placement = Placement::at(Anchor::Bottom, {320, Theme::button_height_small}, {0, -90});
  // The countdown's badge sits on the stopwatch card, clear of the STOP button below it.
  options.countdown_badge =
      Placement::centered(kStopwatchCardHeight - 20.0f, kStopwatchCardHeight - 20.0f, 0, kStopwatchY);
  auto rig = party::build_game_rig<StopAt9GameScript, MainMenuStopAT9, NetworkManager_StopAt9>(
      scene, options,
      {.play = &StopAt9GameScript::StartGameStopAt9,
       .replay = &StopAt9GameScript::Replay,
       .match_menu = &StopAt9GameScript::MainMenu});
  party::add_bot<StopAt9Bot>(scene);
  StopAt9GameScript& game = rig.game;

  // --- the stopwatch screen ------------------------------------------------------------------------
  GameObject& screen = *rig.menus.game_play_screen;
  ui::panel(*rig.menus.game_layer, "GameBackground", Placement::fill(), Theme::background, 0);
  ui::text(screen, "Goal", Placement::at(Anchor::Top, {640, 60}, {0, kGoalTop}), "Stop at 9 seconds",
           Theme::font_heading, Theme::text_muted);
  Panel& watch = ui::card(screen, "Stopwatch", Placement::centered(600, kStopwatchCardHeight, 0, kStopwatchY));
  Text& display = ui::text(watch, "StopAt9TimerText", Placement::stretch(Theme::space_m), "0", 140.0f,
                           Theme::accent);
  display.bold = true;
  display.wrap = false;  // one line, shrunk to fit: "1.999417" must not break in two
  display.best_fit = true;
  display.max_size = 140.0f;
  game.StopAt9TimerText = display.ref<Text>();

  ButtonStyle stop = ButtonStyle::danger();
  stop.corner_radius = Theme::radius_pill;
  stop.font_size = Theme::font_title;
  ui::button(screen, "StopButton", Placement::at(Anchor::Bottom, {kStopButtonSize, kStopButtonSize}, {0, -250}),
             "STOP", [g = game.ref<StopAt9GameScript>()] {
               if (g) g->StopTimer();
             },
             stop);
}

// The hub's tile: a stopwatch face reading 9.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Crown", Placement::centered(18, 14, 0, -44), "rounded", Theme::text_muted);
  ui::image(picture, "Face", Placement::centered(84, 84, 0, 4), "circle", Theme::surface_alt);
  ui::image(picture, "Bezel", Placement::centered(84, 84, 0, 4), "ring", Theme::accent);
  Text& nine = ui::text(picture, "Nine", Placement::centered(60, 60, 0, 4), "9", Theme::font_heading, Theme::accent);
  nine.bold = true;
}

void register_scene(SceneRegistry& registry) { registry.add(kBuildIndex, "Stop at 9", build_scene, paint_thumbnail); }

}  // namespace qb::games::stop_at_9

void qb::games::register_stop_at_9(platform::SceneRegistry& registry) { stop_at_9::register_scene(registry); }
