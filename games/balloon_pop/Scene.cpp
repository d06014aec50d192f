/*
 * Builds the balloon scene in code and registers it with the hub. build_scene first lets the
 * shared rig create the game, menu and party parts, then fills the fields of the game and menu
 * with refs to what it makes: spawn points, the rise target, score texts and dialogs. Balloons are
 * not placed here; two named templates hold build_balloon as the recipe for single-player and
 * online balloons. Buttons and templates keep refs to the game and menu rather than plain
 * references, since they are used long after build_scene has returned.
 */
#include "games/balloon_pop/Scene.h"

#include <array>
#include <string>

#include "games/balloon_pop/Balloon.h"
#include "games/balloon_pop/BalloonPopBot.h"
#include "games/balloon_pop/DestroyBalloon.h"
#include "games/balloon_pop/GamePlay.h"
#include "games/balloon_pop/MainMenuScript.h"
#include "games/balloon_pop/NetworkManager.h"
#include "party/GameRig.h"
#include "party/ResultBoard.h"
#include "party/ScorePop.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/engine/Device.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/UiBuilder.h"
#include "shell/Soundmanager.h"

namespace qb::games::balloon_pop {

using namespace qb::platform;

namespace {
// Editor-set values of this scene. World units: the camera shows 7.2 x 12.8 units, 100 screen
// reference units to the unit, centred on the origin.
constexpr float kCameraHalfHeight = 6.4f;
// Sets both the game's `time` and the clock's first text, so the two agree. The menu tagline
// spells out "30 seconds" by hand and has to be changed along with it.
constexpr int kFirstMatchSeconds = 30;      // `time` of the first single-player match
constexpr float kMinSpawnWait = 0.4f;       // seconds
constexpr float kMaxSpawnWait = 1.0f;       // seconds
// The outer columns plus half a balloon's width reach 2.6 + 0.6 = 3.2, inside the camera's 3.6, so
// balloons are not cut off at the sides. Columns are 1.3 apart and a balloon is 1.2 wide, which
// leaves a gap of 0.1.
constexpr std::array<float, 5> kSpawnX = {-2.6f, -1.3f, 0.0f, 1.3f, 2.6f};
constexpr float kSpawnY = -5.0f;            // at the bottom, above the banner: the computer only pops balloons the player can see
// Has to stay above the top trigger: a rise that ended below it would leave the balloon hanging
// there without ever touching the zone.
constexpr float kFinalY = 9.2f;             // well above it
// The zone's lower edge is at 8.4 - 0.2 = 8.2. The top of a balloon's hit box is 0.12 + 0.675 =
// 0.795 above its centre, so they meet with the centre near 7.4. The picture's bottom is then near
// 6.6, past the screen edge at 6.4. Recheck this sum when changing a balloon size or this height.
constexpr float kTopTriggerY = 8.4f;        // a balloon meets it once fully off screen
// Reaches 6 units to each side, well past the outer spawn columns, so a balloon from any column
// meets it.
constexpr Vec2 kTopTriggerSize{12.0f, 0.4f};
constexpr Vec2 kBalloonSize{1.2f, 1.6f};    // the balloon picture's natural size
constexpr Vec2 kBalloonHitBox{1.1f, 1.35f}; // the body without its string
// Moves the box up to leave the string out: it spans -0.555 to 0.795 around the balloon's centre,
// while the picture spans -0.8 to 0.8.
constexpr float kBalloonHitBoxLift = 0.12f;
constexpr Vec2 kPoppedSize{1.7f, 1.7f};
constexpr Vec2 kOpponentMarkSize{1.0f, 1.0f};
// The order matters beyond the play area: the menu's three balloons pick entries 0, 1 and 3, and
// the hub tile takes the first three.
constexpr std::array<Color, 4> kBalloonColours = {
    Color::rgba8(255, 77, 109),   // red
    Color::rgba8(255, 196, 61),   // yellow
    Color::rgba8(46, 214, 150),   // green
    Color::rgba8(77, 166, 255),   // blue
};
constexpr float kScoreCardWidth = 200.0f;
// Two score cards and the clock take 200 + 220 + 200 = 620 of the 720 units across the screen, so
// 100 remain for the side margins and the gaps between cards.
constexpr float kClockCardWidth = 220.0f;
constexpr float kHudCardHeight = 170.0f;
constexpr float kDialogWidth = 580.0f;
constexpr float kDialogHeight = 560.0f;

// Faint stars behind the balloons: x, y (world units) and size.
constexpr std::array<Vec3, 12> kStars = {Vec3{-2.9f, 3.6f, 0.16f}, Vec3{-1.6f, 2.2f, 0.10f}, Vec3{-0.4f, 3.9f, 0.13f},
                                         Vec3{1.1f, 2.9f, 0.18f},  Vec3{2.6f, 3.3f, 0.11f},  Vec3{3.1f, 1.2f, 0.14f},
                                         Vec3{-3.2f, 0.4f, 0.12f}, Vec3{-1.1f, -0.8f, 0.09f}, Vec3{0.9f, 0.5f, 0.12f},
                                         Vec3{2.2f, -1.9f, 0.15f}, Vec3{-2.4f, -2.9f, 0.13f}, Vec3{0.3f, -3.6f, 0.10f}};
constexpr Color kStarColour{1.0f, 1.0f, 1.0f, 0.35f};

// Each name is used twice, to register the recipe and to fill the game's Template field; sharing
// the constant keeps the two in step.
constexpr const char* kBalloonTemplate = "Balloon";
constexpr const char* kOnlineBalloonTemplate = "Balloon_MP";

// A balloon: a kinematic body (moved by its rise tween) so the top trigger hears it, its hit box,
// the balloon picture, and two hidden pictures for the pop (child 0) and the computer's mark
// (child 1).
void build_balloon(GameObject& root, bool online, const Ref<GamePlay>& game) {
  if (online) root.add_component<NetworkView>();
  root.add_component<Rigidbody2D>().body_type = RigidbodyType2D::Kinematic;
  auto& box = root.add_component<BoxCollider2D>();
  box.size = kBalloonHitBox;
  box.offset = {0.0f, kBalloonHitBoxLift};
  auto& body = root.add_component<SpriteRenderer>();
  body.sprite = "balloon";
  body.color = kBalloonColours[0];
  body.size = kBalloonSize;
  body.sorting_order = 1;
  auto hidden_picture = [&](const char* name, const char* sprite, Color color, Vec2 size, int order) {
    GameObject& child = root.scene().create_object(name, &root);
    auto& p = child.add_component<SpriteRenderer>();
    p.sprite = sprite;
    p.color = color;
    p.size = size;
    p.sorting_order = order;
    // Only the renderer is switched off, so the child object itself stays active and its picture
    // can be shown by enabling the renderer again.
    p.set_enabled(false);
  };
  // These two calls fix the child order, so a new child has to be added after them or the indices
  // 0 and 1 shift. The sorting orders put the burst (2) over the balloon (1) and the ring (3) over
  // both.
  hidden_picture("Popped", "burst", kBalloonColours[0], kPoppedSize, 2);
  hidden_picture("OpponentMark", "ring", Theme::player_two, kOpponentMarkSize, 3);
  auto& balloon = root.add_component<Balloon>();
  // An online balloon keeps game_play empty, so code that reads the field has to allow for that.
  if (!online) balloon.game_play = game;
}

// A score card of the HUD: a caption, the big number, and (online) a name area over the caption.
Text& score_card(GameObject& screen, const char* card_name, Anchor anchor, float dx, const char* caption,
                 const char* score_name, Color color, const char* name_panel, PanelRef& name_field) {
  // dx is an offset from the anchored corner, so the card on the right passes a negative value to
  // move inward.
  Panel& card = ui::card(screen, card_name, Placement::at(anchor, {kScoreCardWidth, kHudCardHeight}, {dx, 30}));
  card.border_color = color;
  card.border_width = Theme::border_width;
  ui::text(card, std::string(card_name) + "Caption", Placement::top(50, Theme::space_s), caption,
           Theme::font_caption, color);
  Text& score = ui::text(card, score_name, Placement::bottom(100, Theme::space_s), "0", Theme::font_title);
  score.bold = true;
  score.game_object().add_component<party::ScorePop>();
  Panel& names = ui::panel(card, name_panel, Placement::top(54, Theme::space_xs), Theme::surface, Theme::radius_small);
  ui::fitted_text(names, std::string(name_panel) + "Label", Placement::stretch({Theme::space_xs, 0}), "",
                  Theme::font_caption, color, 16.0f);
  // Hidden at first, so the plain caption shows until the name area is switched on for an online
  // match.
  names.game_object().set_active(false);
  // The caller passes the menu's Player_1Name or Player_2Name, which are references to the shared
  // menu's own fields, so this one assignment serves both names.
  name_field = names.game_object().ref();
  return score;
}

// A result dialog over the play area: a dimming layer that keeps taps off the balloons behind,
// and a card with the verdict, "Play again" (GamePlay's Replay) and "Menu" (the menu's Replay).
GameObject& result_dialog(GameObject& screen, const char* name, const char* verdict, const char* line,
                          Color color, const char* replay_name, GamePlay& game, MainMenuScript& menu) {
  // The scrim and the card share this root, so switching the root on or off shows or hides the
  // whole dialog at once.
  GameObject& root = ui::element(screen, name, Placement::fill());
  ui::scrim(root, "Scrim");
  Panel& card = ui::card(root, "Card", Placement::centered(kDialogWidth, kDialogHeight));
  card.border_color = color;
  card.border_width = Theme::border_width;
  auto& col = ui::vstack(card, "Column", Placement::stretch(Theme::space_l), Theme::space_m);
  col.hug_parent = true;  // the card grows with the score rows
  col.fit_screen = true;
  Text& title = ui::text(col, std::string(name) + "Title", Placement::sized(0, 100), verdict, Theme::font_title, color);
  title.bold = true;
  ui::text(col, std::string(name) + "Text", Placement::sized(0, 60), line, Theme::font_body, Theme::text_muted);
  party::build_result_board(col);
  // The callback holds a ref and tests it on each tap, so a tap after the game object has gone
  // does nothing. The menu button below works the same way.
  ui::button(col, replay_name, Placement::sized(0, Theme::button_height), "Play again",
             [g = game.ref<GamePlay>()] {
               if (g) g->Replay();
             },
             ButtonStyle::accent());
  ui::button(col, std::string(name) + "MenuButton", Placement::sized(0, Theme::button_height), "Menu",
             [m = menu.ref<MainMenuScript>()] {
               if (m) m->Replay();
             },
             ButtonStyle::secondary());
  // Built in full but hidden, so the game can hold its refs from the start and only has to switch
  // the dialog on at the end of a match.
  root.set_active(false);
  return root;
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  party::RigOptions options;
  options.title = "Balloon pop";
  options.tagline = "Pop more balloons than your rival\nin 30 seconds. Tap them!";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.sounds.user_click = "pop";
  options.results = false;          // its own result dialogs
  options.hud.name_cards = false;   // its own score cards with the name areas
  // Has to come before everything below: the game, the menu and the shared screens that the rest
  // of this function fills in are made here.
  auto rig = party::build_game_rig<GamePlay, MainMenuScript, NetworkManager>(scene, options,
                                                                            {.play = &GamePlay::StartGame});
  party::add_bot<BalloonPopBot>(scene);
  GamePlay& game = rig.game;
  MainMenuScript& menu = rig.menu;
  game.time = kFirstMatchSeconds;
  // Together these bound the wait between balloons, 0.4 to 1 second; keep min_time the smaller of
  // the two.
  game.min_time = kMinSpawnWait;
  game.max_time = kMaxSpawnWait;

  // --- the play area ---------------------------------------------------------------------------
  GameObject& sky = scene.create_object("Sky");
  for (size_t i = 0; i < kStars.size(); ++i) {
    GameObject& star = scene.create_object("Star_" + std::to_string(i), &sky);
    // The third number of a star entry is its size, not its depth, which is why z is a fixed 1
    // here and the number is used for width and height below.
    star.transform().set_position({kStars[i].x, kStars[i].y, 1.0f});
    auto& p = star.add_component<SpriteRenderer>();
    p.sprite = "star";
    p.color = kStarColour;
    p.size = {kStars[i].z, kStars[i].z};
    // Below the balloon's order of 1, so stars stay behind the balloons.
    p.sorting_order = -1;
  }
  GameObject& balloons = scene.create_object("ballons_parent");
  game.ballons_parent = balloons.ref();
  for (size_t i = 0; i < kSpawnX.size(); ++i) {
    GameObject& p = scene.create_object("BalloonSpawn_" + std::to_string(i));
    p.transform().set_position({kSpawnX[i], kSpawnY, 0.0f});
    // Positions are added from left to right, so index 0 is the leftmost column and index 4 the
    // rightmost.
    game.instantiating_positions.push_back(p.ref());
  }
  GameObject& final_pos = scene.create_object("final_pos");
  final_pos.transform().set_position({0.0f, kFinalY, 0.0f});
  game.final_pos = final_pos.ref();
  {
    // Balloons are kinematic, and 2D contacts need a dynamic side: the zone is a floating body.
    GameObject& top = scene.create_object("DestroyBalloon");
    top.transform().set_position({0.0f, kTopTriggerY, 0.0f});
    auto& body = top.add_component<Rigidbody2D>();
    // A dynamic body would otherwise fall from its place above the screen down through the play
    // area.
    body.gravity_scale = 0.0f;
    auto& zone = top.add_component<BoxCollider2D>();
    zone.is_trigger = true;
    zone.size = kTopTriggerSize;
    top.add_component<DestroyBalloon>();
  }
  // Both lists are filled in the same pass, so one index gives a balloon and a burst of the same
  // colour. An entry added to only one of them would break that pairing.
  for (const Color& c : kBalloonColours) {
    game.ballon_sp.push_back({"balloon", c, kBalloonSize});
    game.balloon_pintch_sp.push_back({"burst", c, kPoppedSize});
  }
  game.balloon_sample = Template{kBalloonTemplate};
  game.balloon_sample_MP = Template{kOnlineBalloonTemplate};
  // The lambda keeps its own ref to the game, so the recipe can still hand it to balloons made
  // after this function has ended.
  device.templates().add(kBalloonTemplate,
                         [g = game.ref<GamePlay>()](GameObject& root) { build_balloon(root, false, g); });
  device.templates().add(kOnlineBalloonTemplate,
                         [](GameObject& root) { build_balloon(root, true, Ref<GamePlay>{}); });

  const party::OnlineMenus& menus = rig.menus;
  {
    // Three balloons on the menu screen, between the tagline and the buttons.
    auto& row = ui::hstack(*menus.main_menu_screen, "MenuBalloons",
                           Placement::at(Anchor::Center, {560, 250}, {0, -90}), Theme::space_l);
    // Each size keeps the 3:4 shape of the balloon picture: 135 x 180, and 170 x 227 after
    // rounding. The widths add up to 440 of the row's 560, leaving 120 for the two gaps.
    const std::array<Vec2, 3> sizes = {Vec2{135, 180}, Vec2{170, 227}, Vec2{135, 180}};
    const std::array<Color, 3> colours = {kBalloonColours[0], kBalloonColours[1], kBalloonColours[3]};
    for (size_t i = 0; i < sizes.size(); ++i) {
      ui::image(row, "MenuBalloon_" + std::to_string(i), Placement::sized(sizes[i].x, sizes[i].y), "balloon",
                colours[i]);
    }
  }

  // --- the match HUD ------------------------------------------------------------------------------
  GameObject& screen = *menus.game_play_screen;
  // The menu field is filled inside score_card, while the returned score text is tied to the game
  // further down, so each card serves both objects.
  Text& user_score = score_card(screen, "UserScoreCard", Anchor::TopLeft, Theme::space_m, "You", "user_score_txt",
                                Theme::player_one, "Player_1Name", menu.Player_1Name);
  Text& opponent_score = score_card(screen, "OpponentScoreCard", Anchor::TopRight, -Theme::space_m, "Computer",
                                    "opponent_socre_txt", Theme::player_two, "Player_2Name", menu.Player_2Name);
  game.user_score_txt = user_score.ref<Text>();
  game.opponent_socre_txt = opponent_score.ref<Text>();
  {
    Panel& clock = ui::card(screen, "ClockCard", Placement::at(Anchor::Top, {kClockCardWidth, kHudCardHeight}, {0, 30}),
                            Theme::surface_alt);
    ui::text(clock, "ClockCaption", Placement::top(50, Theme::space_s), "Time", Theme::font_caption, Theme::text_muted);
    // The text is set here so that the clock already has a sensible value before the first match
    // writes to it.
    Text& t = ui::text(clock, "time_txt", Placement::bottom(100, Theme::space_s), to_text(kFirstMatchSeconds),
                       Theme::font_title, Theme::accent);
    t.bold = true;
    game.time_txt = t.ref<Text>();
  }

  // --- results --------------------------------------------------------------------------------------
  game.level_clear_dialogue =
      result_dialog(screen, "level_clear_dialogue", "You win!", "You popped the most balloons!", Theme::success,
                    "RestartGameButton_Win", game, menu)
          .ref();
  game.level_fail_dialogue =
      result_dialog(screen, "level_fail_dialogue", "You lose", "Better luck next time.", Theme::danger,
                    "RestartGameButton_Lose", game, menu)
          .ref();
  game.level_Draw_dialogue = result_dialog(screen, "level_Draw_dialogue", "Draw!", "Just as many balloons each.",
                                           Theme::accent, "DrawReplayButton", game, menu)
                                 .ref();
  // Looked up by the same names given to result_dialog above; renaming a button in one place only
  // would leave the game's field empty without an error.
  if (auto* b = scene.find("RestartGameButton_Win")) game.RestartGameButton_Win = b->ref();
  if (auto* b = scene.find("RestartGameButton_Lose")) game.RestartGameButton_Lose = b->ref();
}

// The hub's tile: three balloons of the game's colours rising at different heights.
void paint_thumbnail(GameObject& picture) {
  // Neighbours are 34 apart and 46 wide, so they overlap by 12 and read as one bunch.
  const float x[] = {-34.0f, 0.0f, 34.0f};
  const float y[] = {8.0f, -12.0f, 4.0f};
  for (size_t i = 0; i < 3; ++i) {
    // With four colours the remainder is just i, giving red, yellow and green; it keeps the index
    // in range should the list become shorter than three.
    ui::image(picture, "Balloon" + std::to_string(i + 1), Placement::centered(46, 62, x[i], y[i]), "balloon",
              kBalloonColours[i % kBalloonColours.size()]);
  }
}

// Hands the registry the two functions themselves, one to build the scene and one to paint its
// tile, under the game's build index.
void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Balloon pop", build_scene, paint_thumbnail);
}

}  // namespace qb::games::balloon_pop

// Sits in the outer games namespace so that the app can register this game without naming anything
// inside balloon_pop.
void qb::games::register_balloon_pop(platform::SceneRegistry& registry) { balloon_pop::register_scene(registry); }
