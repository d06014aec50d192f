#include "games/platform_jumper/Scene.h"

#include <array>
#include <string>

#include "games/platform_jumper/CamerFolloePlatforms.h"
#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/JumperplayerInit.h"
#include "games/platform_jumper/MainMenuPlatforms.h"
#include "games/platform_jumper/NetworkManager_Platform.h"
#include "games/platform_jumper/PlatformJumperBot.h"
#include "games/platform_jumper/PlatformPad.h"
#include "games/platform_jumper/Platforms.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/render/model/TextMesh.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::platform_jumper {

using namespace qb::platform;

namespace {
// Editor-set values of this scene. World units: the camera shows 7.2 x 12.8 units, 100 screen
// reference units to the unit, y up; it follows the local character between heights 0 and 15.88.
constexpr float kCameraHalfHeight = 6.4f;
constexpr float kCameraMinY = 0.0f;
constexpr float kFollowSpeed = 3.0f;  // per second
constexpr float kFloorTop = -4.2f;    // over the controls while the camera is at its lowest
constexpr float kPadGap = 2.8f;       // height from one platform's top to the next's
constexpr int kPads = 8;              // above the floor; the last one is the goal (top at 18.2)
constexpr Vec2 kPadSize{2.2f, 0.3f};
constexpr float kPadDepth = 0.6f;  // drawn as slabs; the collision is flat
constexpr float kTravel = 2.5f;    // each platform's centre travels between -2.5 and 2.5
constexpr float kMinSpeed = 1.0f;  // units per second
constexpr float kMaxSpeed = 2.4f;
constexpr float kGoalMaxSpeed = 1.6f;
constexpr float kWallX = 3.6f;  // inner faces of the side walls: the edges of the view
constexpr Vec2 kCharacterSize{0.6f, 0.8f};
constexpr float kPlayer1SpawnX = -1.2f;
constexpr float kPlayer2SpawnX = 1.2f;
constexpr float kSpawnDrop = 0.3f;     // a character appears this far over the floor and drops on it
constexpr float kGravityScale = 2.5f;  // a quick, readable jump
constexpr float kJumpForce = 680.0f;   // newtons over one 0.02 s step: about 13 units/s, 3.5 units up
constexpr float kMoveSpeed = 3.0f;     // units per second
constexpr int kFirstPadViewId = 10;    // PlatformPad_N has view N + 10

// The gameplay screen, reference units.
constexpr float kControlHeight = 130.0f;
constexpr float kControlsTop = 1280.0f - Theme::screen_margin - kControlHeight;
constexpr float kMenuButtonY = 206.0f;
constexpr float kMenuButtonHeight = 56.0f;

constexpr const char* kPlayer1Template = "Player_1_Jumper";
constexpr const char* kPlayer2Template = "Player_2_Jumper";

constexpr Color kPadColour = Color::rgba8(92, 124, 255);
constexpr Color kGoalColour = Theme::accent;
constexpr Color kFloorColour = Theme::surface_alt;

void build_character(GameObject& root, Color colour) {
  root.add_component<NetworkView>().sync_transform = true;
  auto& body = root.add_component<Rigidbody2D>();
  body.body_type = RigidbodyType2D::Kinematic;  // dynamic on the owner's device only
  body.gravity_scale = kGravityScale;
  body.freeze_rotation = true;
  auto& col = root.add_component<BoxCollider2D>();
  col.size = kCharacterSize;
  col.set_enabled(false);

  GameObject& look = root.scene().create_object("Body", &root);
  auto& s = look.add_component<SpriteRenderer>();
  s.sprite = "rounded";
  s.color = colour;
  s.size = kCharacterSize;
  s.sorting_order = 3;
  for (float dx : {-0.13f, 0.13f}) {
    GameObject& eye = root.scene().create_object(dx < 0 ? "LeftEye" : "RightEye", &look);
    eye.transform().set_local_position({dx, 0.16f, 0.0f});
    auto& e = eye.add_component<SpriteRenderer>();
    e.sprite = "circle";
    e.color = Theme::text;
    e.size = {0.16f, 0.16f};
    e.sorting_order = 4;
  }

  // Standing: its own shape; in the air: stretched up and narrower.
  auto& anim = root.add_component<Animator>();
  anim.target = look.ref();
  anim.add_bool("jump");
  anim.add_state({.name = "Idle", .duration = 0.08f, .scale_to = Vec3{1.0f, 1.0f, 1.0f}});
  anim.add_state({.name = "Jump", .duration = 0.12f, .scale_to = Vec3{0.85f, 1.15f, 1.0f}});
  anim.add_transition({.from = "Idle", .to = "Jump", .conditions = {{"jump", true}}});
  anim.add_transition({.from = "Jump", .to = "Idle", .conditions = {{"jump", false}}});

  auto& player = root.add_component<PlayerJumper>();
  player.JumpForce = kJumpForce;
  player.MoveSpeed = kMoveSpeed;
  player.set_enabled(false);

  auto& init = root.add_component<JumperplayerInit>();
  init.rb = body.ref<Rigidbody2D>();
  init.player = player.ref<PlayerJumper>();
  init.col = col.ref<Collider2D>();
}

GameObject& marker(Scene& scene, const std::string& name, float x, float y) {
  GameObject& o = scene.create_object(name);
  o.transform().set_position({x, y, 0.0f});
  return o;
}

PlatformPad& build_pad(Scene& scene, int number, float x, float top, Vec2 size, Color colour, bool moves) {
  const std::string name = number == 0 ? std::string("Floor") : "PlatformPad_" + std::to_string(number);
  GameObject& o = scene.create_object(name);
  o.transform().set_position({x, top - 0.5f * size.y, 0.0f});
  auto& view = o.add_component<NetworkView>();
  view.view_id = kFirstPadViewId + number;
  view.sync_transform = moves;
  o.add_component<BoxCollider2D>().size = size;
  auto& slab = o.add_component<MeshRenderer>();
  slab.set_mesh(Mesh3D::box({size.x, size.y, kPadDepth}));
  slab.color = colour;
  auto& pad = o.add_component<PlatformPad>();
  pad.PlatformNumber = number;
  pad.xMin = marker(scene, name + "_xMin", moves ? -kTravel : x, top).ref();
  pad.XMax = marker(scene, name + "_XMax", moves ? kTravel : x, top).ref();
  return pad;
}

void number_on(PlatformPad& pad, const std::string& text, Color colour) {
  GameObject& label = pad.game_object().scene().create_object("Number", &pad.game_object());
  label.transform().set_local_position({0.0f, 0.0f, -0.5f * kPadDepth - 0.01f});  // on the front face
  auto& t = label.add_component<TextMesh>();
  t.text = text;
  t.color = colour;
  t.character_size = 0.26f;
  t.bold = true;
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  party::RigOptions options;
  options.title = "Platform jumper";
  options.tagline = "Jump up the sliding platforms.\nFirst to stand on the gold one wins.";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.hud.name_labels = true;
  options.hud.name_label_size = {200.0f, 48.0f};
  options.hud.name_label_offset = {0.0f, -80.0f};
  options.countdown_blocks_input = false;  // the characters may already move during the countdown
  options.match_menu_placement =
      Placement::at(Anchor::TopLeft, {160.0f, kMenuButtonHeight}, {Theme::screen_margin, kMenuButtonY});
  auto rig = party::build_game_rig<GameManagerPlatformJumper, MainMenuPlatforms, NetworkManager_Platform>(
      scene, options,
      {.replay = &GameManagerPlatformJumper::SendReplayRequest,
       .match_menu = &GameManagerPlatformJumper::MainMenu});
  party::add_bot<PlatformJumperBot>(scene);
  GameManagerPlatformJumper& game = rig.game;
  game.NameLabelsTop = kMenuButtonY + kMenuButtonHeight + Theme::space_s;
  game.NameLabelsBottom = kControlsTop - Theme::space_s;

  auto& follow = rig.camera.game_object().add_component<CamerFolloePlatforms>();
  follow.Min_y = kCameraMinY;
  follow.FollowSpeed = kFollowSpeed;

  // --- the column: the floor (platform 0, still), then the sliding platforms up to the goal ------
  auto& platforms = scene.create_object("Platforms").add_component<Platforms>();
  PlatformPad& floor =
      build_pad(scene, 0, 0.0f, kFloorTop, {2.0f * kWallX + 1.0f, 6.0f}, kFloorColour, false);
  platforms.Pads.push_back(floor.ref<PlatformPad>());
  for (int n = 1; n <= kPads; ++n) {
    const bool goal = n == kPads;
    // Alternate sides, so the next platform is never straight overhead at the start.
    const float x = (n % 2 == 1 ? -1.0f : 1.0f) * 1.2f;
    PlatformPad& pad = build_pad(scene, n, x, kFloorTop + kPadGap * static_cast<float>(n), kPadSize,
                                 goal ? kGoalColour : kPadColour, true);
    pad.MinSpeed = kMinSpeed;
    pad.MaxSpeed = goal ? kGoalMaxSpeed : kMaxSpeed;
    pad.IsLastplatform = goal;
    number_on(pad, std::to_string(n), goal ? Theme::text_on_accent : Theme::text);
    platforms.Pads.push_back(pad.ref<PlatformPad>());
  }
  for (float side : {-1.0f, 1.0f}) {
    GameObject& wall = scene.create_object(side < 0.0f ? "LeftWall" : "RightWall");
    wall.transform().set_position({side * (kWallX + 0.25f), 8.0f, 0.0f});
    auto& box = wall.add_component<BoxCollider2D>();
    box.size = {0.5f, 40.0f};
    box.material.friction = 0.0f;  // a character slides down a wall instead of sticking to it
  }

  const float spawn_y = kFloorTop + 0.5f * kCharacterSize.y + kSpawnDrop;
  game.Player_1Spawn = marker(scene, "Player_1Spawn", kPlayer1SpawnX, spawn_y).ref();
  game.Player_2Spawn = marker(scene, "Player_2Spawn", kPlayer2SpawnX, spawn_y).ref();
  game.Player_1_Prefab = Template{kPlayer1Template};
  game.Player_2_Prefab = Template{kPlayer2Template};
  device.templates().add(kPlayer1Template,
                         [](GameObject& root) { build_character(root, Theme::player_one); });
  device.templates().add(kPlayer2Template,
                         [](GameObject& root) { build_character(root, Theme::player_two); });

  // --- the menu picture: a character jumping up a column of platforms ----------------------------
  const party::OnlineMenus& menus = rig.menus;
  {
    GameObject& art = ui::element(*menus.main_menu_screen, "MenuPicture",
                                  Placement::at(Anchor::Center, {420, 200}, {0, -70}));
    ui::image(art, "MenuPad_1", Placement::centered(150, 22, -100, 80), "rounded", kPadColour, false);
    ui::image(art, "MenuPad_2", Placement::centered(150, 22, 90, 20), "rounded", kPadColour, false);
    ui::image(art, "MenuGoal", Placement::centered(150, 22, -40, -50), "rounded", kGoalColour, false);
    ui::image(art, "MenuStar", Placement::centered(40, 40, -40, -82), "star", kGoalColour);
    ui::image(art, "MenuCharacter", Placement::centered(44, 58, 80, -30), "rounded", Theme::player_one,
              false);
    ui::image(art, "MenuRival", Placement::centered(44, 58, -110, 40), "rounded", Theme::player_two, false);
  }

  // --- the controls: hold left and right, tap to jump (the arrow keys, A/D and space do the same) --
  GameObject& screen = *menus.game_play_screen;
  Ref<GameManagerPlatformJumper> g = game.ref<GameManagerPlatformJumper>();
  auto hold = [&](const char* name, float dx, const char* arrow, bool left) {
    TouchButton& b = ui::touch_button(
        screen, name,
        Placement::at(Anchor::BottomLeft, {150.0f, kControlHeight}, {dx, -Theme::screen_margin}), "");
    ui::image(b.game_object(), std::string(name) + "Arrow", Placement::centered(64, 64), arrow, Theme::text);
    b.on_pressed.add_listener([g, left] {
      if (auto* m = g.get()) left ? m->ForwordMoveLeft(true) : m->ForwordMoveRight(true);
    });
    b.on_released.add_listener([g, left] {
      if (auto* m = g.get()) left ? m->ForwordMoveLeft(false) : m->ForwordMoveRight(false);
    });
  };
  hold("MoveLeftButton", Theme::screen_margin, "arrow_left", true);
  hold("MoveRightButton", Theme::screen_margin + 150.0f + Theme::space_s, "arrow_right", false);
  TouchButton& jump = ui::touch_button(screen, "JumpButton",
                                       Placement::at(Anchor::BottomRight, {240.0f, kControlHeight},
                                                     {-Theme::screen_margin, -Theme::screen_margin}),
                                       "");
  ui::image(jump.game_object(), "JumpButtonArrow", Placement::centered(64, 64), "arrow_up", Theme::text);
  jump.on_pressed.add_listener([g] {
    if (auto* m = g.get()) m->ForwordJumpCall();
  });
}

// The hub's tile: a character over two platforms under the gold one.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Pad1", Placement::centered(54, 10, -18, 34), "rounded", kPadColour, false);
  ui::image(picture, "Pad2", Placement::centered(54, 10, 18, 6), "rounded", kPadColour, false);
  ui::image(picture, "Goal", Placement::centered(54, 10, -12, -24), "rounded", kGoalColour, false);
  ui::image(picture, "Star", Placement::centered(18, 18, -12, -38), "star", kGoalColour);
  ui::image(picture, "Character", Placement::centered(18, 24, 22, -11), "rounded", Theme::player_one, false);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Platform jumper", build_scene, paint_thumbnail);
}

}  // namespace qb::games::platform_jumper

void qb::games::register_platform_jumper(platform::SceneRegistry& registry) {
  platform_jumper::register_scene(registry);
}
