#include "games/helix_jump/Scene.h"

#include <string>

#include "games/helix_jump/CameraFolowHilexJump.h"
#include "games/helix_jump/GameManagerHelixJump.h"
#include "games/helix_jump/HelixJumpBot.h"
#include "games/helix_jump/HelixTower.h"
#include "games/helix_jump/HilexROD.h"
#include "games/helix_jump/MainemenuHelixJump.h"
#include "games/helix_jump/NetworkManagerHelixJump.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::helix_jump {

using namespace qb::platform;

namespace {
// Editor-set values of this scene, world units (y up). The tower stands on the y axis; the ball
// drops on its near side (-z), between the rod and the camera, which looks along +z from above.
const TowerShape kTower{};
constexpr float kSpawnAbove = 1.6f;   // the ball's first drop onto the top platform
constexpr float kCameraAbove = 3.4f;  // over the ball
constexpr float kCameraZ = -11.5f;
constexpr float kCameraPitch = 20.0f;  // degrees down
constexpr float kCameraFieldOfView = 55.0f;
constexpr float kFollowSpeed = 6.0f;  // of the remaining distance, per second
// Negative: a drag to the right carries the tower's near side (the ball's side) to the right.
constexpr float kRodRotationSpeed = -9.0f;

constexpr Color kSky = Color::rgba8(24, 30, 56);
constexpr Color kRodColor = Color::rgba8(236, 232, 222);
constexpr Color kPlatformA = Color::rgba8(64, 196, 170);
constexpr Color kPlatformB = Color::rgba8(44, 160, 150);
constexpr Color kLastColor = Theme::accent;
constexpr Color kBall1 = Theme::player_one;
constexpr Color kBall2 = Theme::player_two;

void add_ball_template(Device& device, const char* name, Color color) {
  auto material = make_material(color);
  device.templates().add(name, [material](GameObject& root) { build_ball(root, kTower, material); });
}

// The rod with three rings and a ball over them, `k` times the menu's size, centred on `parent`.
void paint_tower(GameObject& parent, float k) {
  const auto at = [k](float w, float h, float x, float y) {
    return Placement::centered(k * w, k * h, k * x, k * y);
  };
  ui::image(parent, "PictureRod", at(44, 230, 0, 8), "rounded", kRodColor, false);
  for (int i = 0; i < 3; ++i) {
    const float y = -40.0f + 70.0f * static_cast<float>(i);
    ui::image(parent, "PictureRing_" + std::to_string(i), at(250, 58, 0, y), "circle",
              i % 2 == 0 ? kPlatformA : kPlatformB, false);
    ui::image(parent, "PictureHole_" + std::to_string(i), at(50, 14, 0, y - 6.0f), "circle", kRodColor,
              false);
  }
  ui::image(parent, "PictureBall", at(46, 46, 64, -88), "circle", kBall1);
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  add_ball_template(device, kBallTemplate_p1, kBall1);
  add_ball_template(device, kBallTemplate_p2, kBall2);

  const Vec3 spawn_at{0.0f, 0.5f * kTower.thickness + kTower.ball_radius + kSpawnAbove,
                      -kTower.ring_middle()};

  party::RigOptions options;
  options.title = "Helix jump";
  options.tagline = "Drag sideways to turn the tower:\ndrop the ball through the gaps!";
  options.camera.orthographic = false;
  options.camera.field_of_view = kCameraFieldOfView;
  options.camera.position = {0.0f, spawn_at.y + kCameraAbove, kCameraZ};
  options.camera.rotation = quat_from_euler_deg({kCameraPitch, 0.0f, 0.0f});
  options.camera.background = kSky;
  options.hud.clock = true;
  options.hud.clock_text = std::to_string(GameManagerHelixJump::kGameTime);
  options.hud.score_font = Theme::font_heading;
  auto rig = party::build_game_rig<GameManagerHelixJump, MainemenuHelixJump, NetworkManagerHelixJump>(
      scene, options,
      {.replay = &GameManagerHelixJump::SendReplayRequest, .match_menu = &GameManagerHelixJump::MainMenu});
  party::add_bot<HelixJumpBot>(scene);
  GameManagerHelixJump& game = rig.game;
  game.HelixBallPrefab_p1 = Template{kBallTemplate_p1};
  game.HelixBallPrefab_p2 = Template{kBallTemplate_p2};

  auto& follower = rig.camera.game_object().add_component<CameraFolowHilexJump>();
  follower.FolloeSpeed = kFollowSpeed;
  follower.y.offset = kCameraAbove;

  TowerLook look;
  look.rod = make_material(kRodColor);
  look.platform_a = make_material(kPlatformA);
  look.platform_b = make_material(kPlatformB);
  look.last = make_material(kLastColor);
  HilexROD& rod = build_tower(scene, kTower, look);
  rod.RodRotationSpeed = kRodRotationSpeed;
  rod.swipe_area = kSwipeControllerName;
  game.Tower = rod.game_object().ref();
  rod.game_object().set_active(false);

  GameObject& spawn = scene.create_object("HelixBallSpawnPoint");
  spawn.transform().set_position(spawn_at);
  game.HelixBallSpawnPoint = spawn.ref();

  // --- the swipe area: the screen between the HUD and the menu button ----------------------------
  const party::OnlineMenus& menus = rig.menus;
  DragArea& swipe = ui::drag_area(*menus.game_play_screen, kSwipeControllerName,
                                  Placement::stretch({0.0f, 180.0f, 0.0f, 150.0f}));
  game.SwipeController = swipe.game_object().ref();

  // --- the menu picture: a few rings round the rod and the ball above them -----------------------
  {
    GameObject& art = ui::element(*menus.main_menu_screen, "MenuPicture",
                                  Placement::at(Anchor::Center, {420, 240}, {0, -82}));
    paint_tower(art, 1.0f);
  }
}

// The hub's tile: the same picture, small.
void paint_thumbnail(GameObject& picture) {
  paint_tower(picture, 0.34f);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Helix jump", build_scene, paint_thumbnail);
}

}  // namespace qb::games::helix_jump

void qb::games::register_helix_jump(platform::SceneRegistry& registry) {
  helix_jump::register_scene(registry);
}
