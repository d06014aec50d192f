/*
 * Creates the scene objects and widgets that need no knowledge of a game's own classes, and
 * connects them by storing refs in components. The calls have an order: build_services first, then
 * manager_object for each networked object, and build_menus last, since it takes the menu, party
 * and game components that build_game_rig adds in between. Within build_menus the shared menus
 * come first, because they supply the gameplay screen on which the HUD is then built. Optional
 * parts depend on flags, empty strings and empty functions; where a part is left out, its menu
 * field is not written here.
 */
#include "party/GameRig.h"

#include "party/DisplayPlayerName.h"
#include "party/ScorePop.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiBuilder.h"
#include "shell/ShareAndRate.h"
#include "shell/SoundManager.h"
#include "shell/Soundmanager.h"

namespace qb::party::rig_detail {

using namespace qb::platform;

namespace {
// With a clock the row takes 230 + 170 + 230 = 630 units plus two gaps; without one, 310 + 310 =
// 620 plus one gap. Widen a card only if the total still fits between the screen margins.
constexpr float kClockCardWidth = 170.0f;  // reference units
constexpr float kNameCardWidthWithClock = 230.0f;
constexpr float kNameCardWidth = 310.0f;
// Also sets the score's height: at the default HUD height of 150 the score gets 150 - 54 - 20 = 76
// units, so a HUD of 74 or less leaves it no room.
constexpr float kNameLineHeight = 54.0f;

// Adds a new source on each call, so two clips on one holder get a source each.
AudioSource& clip_source(GameObject& holder, const std::string& clip) {
  auto& source = holder.add_component<AudioSource>();
  source.clip = clip;
  return source;
}

// Hands its results back through the three ref parameters, which are fields of the menu
// controller.
void name_card(ui::Parent bar, const std::string& name, const std::string& name_text,
               const std::string& score_name, Color color, float width, const RigHud& hud,
               PanelRef& card_field, TextRef& name_field, TextRef& score_field) {
  Panel& card = ui::card(bar, name, Placement::sized(width, hud.height), Theme::surface);
  card.border_color = color;
  card.border_width = Theme::border_width;
  // Starts empty, since the names are not known while the scene is being built.
  Text& n = ui::fitted_text(card, name_text, Placement::top(kNameLineHeight, Theme::space_s), "",
                            Theme::font_body, color);
  // One line: a long name shrinks, then ends with an ellipsis, clear of the score under it.
  n.wrap = false;
  n.ellipsis = true;
  Text& s =
      ui::text(card, score_name, Placement::bottom(hud.height - kNameLineHeight - 20.0f, Theme::space_s),
               hud.score_text, hud.score_font);
  s.bold = true;
  // Sits on the score text's own object, beside the Text it animates.
  s.game_object().add_component<ScorePop>();
  card_field = card.game_object().ref();
  name_field = n.ref<Text>();
  score_field = s.ref<Text>();
}

// Writes the menu's HUD fields just for the parts that are switched on, so code using the clock or
// the labels must allow for an unset ref.
void build_hud(GameObject& screen, MenuController& menu, const RigHud& hud) {
  if (hud.name_cards) {
    auto& bar =
        ui::hstack(screen, "HudBar", Placement::top(hud.height, Theme::screen_margin), Theme::space_s);
    const float width = hud.clock ? kNameCardWidthWithClock : kNameCardWidth;
    name_card(bar, "Player_1NameOBJ", "Player_1_NameText", hud.score_names[0], Theme::player_one, width, hud,
              menu.Player_1NameOBJ, menu.Player_1_NameText, menu.Player_1_TimeText);
    // Added between the two name cards because the stack lays out its children in the order they
    // are made.
    if (hud.clock) {
      Panel& card =
          ui::card(bar, "GameTimeCard", Placement::sized(kClockCardWidth, hud.height), Theme::surface_alt);
      ui::text(card, "GameTimeLabel", Placement::top(40, Theme::space_s), hud.clock_caption,
               Theme::font_caption, Theme::text_muted);
      Text& t = ui::text(card, hud.clock_name, Placement::bottom(80, Theme::space_s), hud.clock_text,
                         Theme::font_title, Theme::accent);
      t.bold = true;
      menu.GameTimeText = t.ref<Text>();
    }
    name_card(bar, "Player_2NameOBJ", "Player_2_NameText", hud.score_names[1], Theme::player_two, width, hud,
              menu.Player_2NameOBJ, menu.Player_2_NameText, menu.Player_2_TimeText);
  }
  if (hud.name_labels) {
    auto label = [&](const std::string& name, Color color) {
      // Pivot in the middle: the label is centred on the point it follows.
      const Placement centred{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, hud.name_label_size};
      // A child of the screen and not of HudBar, so the stack's layout does not fight the position
      // the label takes from its target.
      Panel& p = ui::panel(screen, name, centred, Theme::surface, Theme::radius_small);
      p.raycast_target = false;  // never in the way of a tap on the game
      p.border_color = color;
      p.border_width = Theme::border_width;
      Text& t = ui::fitted_text(p, name + "Text", Placement::stretch({Theme::space_xs, 0}), "",
                                Theme::font_caption, color, 16.0f);
      auto& display = p.game_object().add_component<DisplayPlayerName>();
      display.NameText = t.ref<Text>();
      display.Offset = hud.name_label_offset;
      display.TopInset = hud.name_label_top_inset;
      // Hidden last, once the display has its text, offset and inset.
      p.game_object().set_active(false);
      return display.ref<DisplayPlayerName>();
    };
    menu.Player_1_Name_Display = label("Player_1_Name_Display", Theme::player_one);
    menu.Player_2_Name_Display = label("Player_2_Name_Display", Theme::player_two);
  }
}
}  // namespace

// The returned pointers refer to components that belong to the scene; the caller must not delete
// them.
Services build_services(Scene& scene, const RigOptions& options) {
  GameObject& camera_object = scene.create_object("Main Camera");
  camera_object.set_tag("MainCamera");
  camera_object.transform().set_position(options.camera.position);
  camera_object.transform().set_rotation(options.camera.rotation);
  auto& camera = camera_object.add_component<Camera>();
  // Both projections get their sizes whatever the mode, so flipping orthographic later finds a
  // usable value.
  camera.orthographic = options.camera.orthographic;
  camera.orthographic_size = options.camera.orthographic_size;
  camera.field_of_view = options.camera.field_of_view;
  camera.background = options.camera.background;

  GameObject& sounds = scene.create_object("Soundmanager");
  auto& sound_manager = sounds.add_component<shell::Soundmanager>();
  sound_manager.click_sound = clip_source(sounds, options.sounds.click).ref<AudioSource>();
  if (!options.sounds.user_click.empty()) {
    sound_manager.user_click_sound = clip_source(sounds, options.sounds.user_click).ref<AudioSource>();
  }
  // One of the two clips is enough to build the object; the other field is then set to an empty
  // string.
  if (!options.sounds.music.empty() || !options.sounds.game_over.empty()) {
    auto& player = scene.create_object("SoundManager").add_component<shell::SoundManager>();
    player.musicsGame = options.sounds.music;
    player.soundGameover = options.sounds.game_over;
  }
  scene.create_object("ShareAndRate").add_component<shell::ShareAndRate>();
  return {&camera, &sound_manager};
}

// The view goes on before the caller adds the manager class, so a manager that registers its RPCs
// on the view when it wakes can find it.
GameObject& manager_object(Scene& scene, const char* name, int view_id) {
  GameObject& o = scene.create_object(name);
  o.add_component<NetworkView>().view_id = view_id;
  return o;
}

OnlineMenus build_menus(Scene& scene, MenuController& menu, PartyManager& party, MatchFlow& game,
                        shell::Soundmanager& sounds, const RigOptions& options, const Actions& actions) {
  menu.sound_manager = sounds.ref<shell::Soundmanager>();
  menu.single_player_start = actions.play;
  OnlineMenuOptions o;
  o.title = options.title;
  o.tagline = options.tagline;
  // Tells the menus whether a Play action exists; the action itself went to the menu controller
  // above.
  o.single_player = static_cast<bool>(actions.play);
  o.results = options.results;
  o.replay = actions.replay;
  o.replay_label = options.replay_label;
  o.leave = actions.leave;
  o.leave_label = options.leave_label;
  o.countdown_blocks_input = options.countdown_blocks_input;
  o.countdown_badge = options.countdown_badge;
  OnlineMenus menus = build_online_menus(scene, menu, party, game, o);
  // Made before the HUD and the menu button, so the game's content comes ahead of them among the
  // screen's children.
  menus.game_layer = &ui::element(*menus.game_play_screen, "GameLayer", Placement::fill());
  build_hud(*menus.game_play_screen, menu, options.hud);
  if (actions.match_menu) {
    ui::button(*menus.game_play_screen, "MatchMenuButton", options.match_menu_placement,
               options.match_menu_label, actions.match_menu, ButtonStyle::secondary());
  }
  return menus;
}

}  // namespace qb::party::rig_detail
