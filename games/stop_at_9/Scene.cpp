#include "games/stop_at_9/Scene.h"

#include "games/stop_at_9/MainMenuStopAT9.h"
#include "games/stop_at_9/NetworkManager_StopAt9.h"
#include "games/stop_at_9/StopAt9Bot.h"
#include "games/stop_at_9/StopAt9GameScript.h"
#include "party/OnlineMenus.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiBuilder.h"
#include "shell/ShareAndRate.h"
#include "shell/Soundmanager.h"

namespace qb::games::stop_at_9 {

using namespace qb::platform;

namespace {
// Editor-set values of this scene.
constexpr int kGameManagerViewId = 1;
constexpr int kPartyManagerViewId = 2;
constexpr float kStopwatchCardHeight = 320.0f;
constexpr float kStopButtonSize = 300.0f;
}  // namespace

void build_scene(Scene& scene) {
  GameObject& camera = scene.create_object("Main Camera");
  camera.set_tag("MainCamera");
  camera.add_component<Camera>().background = Theme::background;

  GameObject& sounds = scene.create_object("Soundmanager");
  auto& sound_manager = sounds.add_component<shell::Soundmanager>();
  auto& click = sounds.add_component<AudioSource>();
  click.clip = "click";
  sound_manager.click_sound = click.ref<AudioSource>();
  scene.create_object("ShareAndRate").add_component<shell::ShareAndRate>();
  party::add_bot<StopAt9Bot>(scene);

  GameObject& gm = scene.create_object("GameManager");
  gm.add_component<NetworkView>().view_id = kGameManagerViewId;
  auto& game = gm.add_component<StopAt9GameScript>();

  GameObject& nm = scene.create_object("NetworkManager");
  nm.add_component<NetworkView>().view_id = kPartyManagerViewId;
  auto& party = nm.add_component<NetworkManager_StopAt9>();
  party.Gameplay = game.ref<StopAt9GameScript>();

  auto& menu = scene.create_object("MenuController").add_component<MainMenuStopAT9>();
  menu.game_play = game.ref<StopAt9GameScript>();
  menu.sound_manager = sound_manager.ref<shell::Soundmanager>();

  party::OnlineMenuOptions options;
  options.title = "Stop at 9";
  options.tagline = "Stop the stopwatch at exactly\n9 seconds. It hides after 4!";
  options.replay = [g = game.ref<StopAt9GameScript>()] {
    if (g) g->Replay();
  };
  const party::OnlineMenus menus = party::build_online_menus(scene, menu, party, game, options);

  // --- the stopwatch screen ------------------------------------------------------------------------
  GameObject& screen = *menus.game_play_screen;
  ui::panel(screen, "GameBackground", Placement::fill(), Theme::background, 0);
  auto& names = ui::hstack(screen, "NameBar", Placement::top(150, Theme::screen_margin), Theme::space_m);
  auto name_area = [&](const char* obj, const char* name_text, const char* time_text, Color color,
                       Ref<GameObject>& obj_field, Ref<Text>& name_field, Ref<Text>& time_field) {
    Panel& area = ui::card(names, obj, Placement::sized(310, 150), Theme::surface);
    area.border_color = color;
    area.border_width = Theme::border_width;
    Text& n = ui::fitted_text(area, name_text, Placement::top(60, Theme::space_s), "", Theme::font_body, color);
    Text& t = ui::text(area, time_text, Placement::bottom(60, Theme::space_s), "0", Theme::font_heading);
    t.bold = true;
    obj_field = area.game_object().ref();
    name_field = n.ref<Text>();
    time_field = t.ref<Text>();
  };
  name_area("Player_1NameOBJ", "Player_1_NameText", "Player_1_TimeText", Theme::player_one,
            menu.Player_1NameOBJ, menu.Player_1_NameText, menu.Player_1_TimeText);
  name_area("Player_2NameOBJ", "Player_2_NameText", "Player_2_TimeText", Theme::player_two,
            menu.Player_2NameOBJ, menu.Player_2_NameText, menu.Player_2_TimeText);

  ui::text(screen, "Goal", Placement::at(Anchor::Center, {640, 60}, {0, -330}), "Stop at 9 seconds",
           Theme::font_heading, Theme::text_muted);
  Panel& watch = ui::card(screen, "Stopwatch", Placement::centered(600, kStopwatchCardHeight, 0, -120));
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
  ui::button(screen, "MatchMenuButton", Placement::at(Anchor::Bottom, {320, Theme::button_height_small}, {0, -90}),
             "Menu", [g = game.ref<StopAt9GameScript>()] {
               if (g) g->MainMenu();
             },
             ButtonStyle::secondary());
}

void register_scene(SceneRegistry& registry) { registry.add(kBuildIndex, "Stop at 9", build_scene); }

}  // namespace qb::games::stop_at_9
