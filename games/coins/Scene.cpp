/*
 * Builds the game's scene and registers it, together with its hub tile, under kBuildIndex.
 * build_scene registers the ball template, builds the shared rig, and then hands the rig's game
 * manager the template, the disc and the spawn point it needs for a match. The coins are children
 * of the disc and tilt with it, while the spawn point and the ground stay fixed in the world. No
 * ball is placed here; the scene only holds what is needed to spawn one.
 */
#include "games/coins/Scene.h"

#include <cmath>
#include <string>
#include <utility>

#include "games/coins/BallGetTheCoins.h"
#include "games/coins/BotGetTheCoins.h"
#include "games/coins/Coin_GetTheCoins.h"
#include "games/coins/DiscGetthecoins.h"
#include "games/coins/GameManagerGetTheCoins.h"
#include "games/coins/Ground_GetTheCoins.h"
#include "games/coins/MainMenuGetTheCoins.h"
#include "games/coins/NetworkManagerGetTheCoins.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/CapsuleCollider.h"
#include "platform/physics3d/CylinderCollider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::coins {

using namespace qb::platform;

namespace {
// Editor-set values of this scene, world units (y up). The camera looks down at the disc from the
// near side, so "up" on the stick rolls the ball away from the player.
constexpr Vec3 kCameraPosition{0.0f, 12.5f, -9.0f};
// Looking straight at the disc's centre from this position would take about 54 degrees; the extra
// 2 aim at a point slightly nearer, which moves the disc up in the picture.
constexpr float kCameraPitch = 56.0f;  // degrees down: the disc sits a little above the stick
constexpr float kCameraFieldOfView = 50.0f;

constexpr float kDiscRadius = 3.2f;
constexpr float kDiscThickness = 0.3f;
constexpr float kBallRadius = 0.34f;
constexpr float kBallMass = 1.0f;
constexpr float kBallSpawnHeight = 1.0f;  // above the disc's centre
constexpr float kCoinRadius = 0.28f;      // the coin's face
constexpr float kCoinThickness = 0.08f;
constexpr float kCoinHeight = 0.45f;      // the coin's centre above the disc's top
constexpr float kGroundY = -3.0f;         // the trigger that catches a falling ball
// Coins on two rings around the centre (where the ball arrives, so none sits there), leaving the
// straight run from the centre to the right edge free (the play scripts drop the ball that way).
constexpr int kInnerCoins = 3;
constexpr float kInnerRing = 1.2f;
constexpr int kOuterCoins = 6;
// With the coin's radius the outer ring reaches 2.4 + 0.28 = 2.68, well inside the disc's 3.2, so
// a ball can take these coins without going over the edge.
constexpr float kOuterRing = 2.4f;

constexpr Color kDiscColor = Color::rgba8(64, 160, 150);
constexpr Color kDiscRimColor = Color::rgba8(40, 110, 104);
constexpr Color kCoinColor = Color::rgba8(255, 200, 40);
constexpr Color kBallColor = Color::rgba8(240, 84, 70);
constexpr Color kFloorColor = Color::rgba8(34, 40, 58);

MeshRenderer& mesh(GameObject& o, PrimitiveMesh shape, const MaterialPtr& material) {
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = shape;
  r.set_shared_material(material);
  return r;
}

void add_ball_template(Device& device) {
  auto material = make_material(kBallColor);
  // The material is made once and captured by value, since the lambda runs after this function has
  // returned and its balls share the one material.
  device.templates().add(kBallTemplate, [material](GameObject& root) {
    root.set_name("Ball");
    root.transform().set_local_scale(Vec3{2.0f * kBallRadius});
    mesh(root, PrimitiveMesh::Sphere, material);
    auto& body = root.add_component<Rigidbody>();
    body.mass = kBallMass;
    body.angular_drag = 0.3f;
    // Continuous detection keeps a fast ball from passing through the thin disc between two
    // physics steps.
    body.collision_detection = CollisionDetection::Continuous;
    auto& collider = root.add_component<SphereCollider>();
    collider.radius = 0.5f;  // of the unit sphere, scaled to kBallRadius
    collider.material.friction = 0.8f;
    root.add_component<BallGetTheCoins>();
  });
}

void add_coin(Scene& scene, GameObject& disc, Vec3 at, const MaterialPtr& material, int index) {
  GameObject& coin = scene.create_object("Coin", &disc);
  coin.transform().set_local_position(at);
  // Standing on its edge: the face's axis lies flat, so the spin about the coin's z turns it upright.
  coin.transform().set_local_rotation(quat_from_euler_deg({90.0f, 0.0f, 0.0f}));
  // The thickness goes on y because that is the cylinder's own axis; scale applies before the
  // rotation that lays this axis flat.
  coin.transform().set_local_scale({2.0f * kCoinRadius, kCoinThickness, 2.0f * kCoinRadius});
  mesh(coin, PrimitiveMesh::Cylinder, material);
  auto& trigger = coin.add_component<CapsuleCollider>();
  trigger.is_trigger = true;
  trigger.radius = 0.5f;
  trigger.height = 1.0f;
  coin.add_component<AudioSource>();
  auto& c = coin.add_component<Coin_GetTheCoins>();
  // Gives neighbouring coins different speeds, 80, 90 and 100 in turn: index 4 leaves 1 and gets
  // 90.
  c.RotationSpeed = 80.0f + 10.0f * static_cast<float>(index % 3);
}

}  // namespace

void build_scene(Scene& scene) {
  add_ball_template(scene.device());

  party::RigOptions options;
  options.title = "Get the coins";
  options.tagline = "Tilt the disc: roll the ball through\nthe coins and keep it on board!";
  options.camera.orthographic = false;
  options.camera.field_of_view = kCameraFieldOfView;
  options.camera.position = kCameraPosition;
  options.camera.rotation = quat_from_euler_deg({kCameraPitch, 0.0f, 0.0f});
  options.camera.background = Color::rgba8(22, 26, 40);
  options.hud.clock = true;
  options.hud.clock_name = "GameTime";
  options.hud.clock_text = std::to_string(GameManagerGetTheCoins::kMatchSeconds);
  options.hud.score_font = Theme::font_heading;
  options.sounds.game_over = "gameover";
  // The buttons are bound to the manager's own methods here. The returned rig holds the manager
  // and menus that the rest of this function completes.
  auto rig = party::build_game_rig<GameManagerGetTheCoins, MainMenuGetTheCoins, NetworkManagerGetTheCoins>(
      scene, options,
      {.play = &GameManagerGetTheCoins::StartGame_SP,
       .replay = &GameManagerGetTheCoins::Restartgame,
       .match_menu = &GameManagerGetTheCoins::MainMenu});
  GameManagerGetTheCoins& game = rig.game;
  game.BallPrefab = Template{kBallTemplate};

  // --- the board --------------------------------------------------------------------------------
  GameObject& disc = scene.create_object("Disc");
  {
    // The scaled mesh sits on a child so that the disc itself stays unscaled; otherwise the coins,
    // which are also its children, would be stretched with it.
    GameObject& look = scene.create_object("DiscTop", &disc);
    look.transform().set_local_scale({2.0f * kDiscRadius, kDiscThickness, 2.0f * kDiscRadius});
    mesh(look, PrimitiveMesh::Cylinder, make_material(kDiscColor));
    GameObject& rim = scene.create_object("DiscRim", &disc);
    // The rim is 0.08 wider all round and its top lies at 0.15 - 0.12 = 0.03, below the disc's top
    // at 0.15, so it shows as a border and never covers the surface.
    rim.transform().set_local_position({0.0f, -0.12f, 0.0f});
    rim.transform().set_local_scale({2.0f * kDiscRadius + 0.16f, kDiscThickness, 2.0f * kDiscRadius + 0.16f});
    mesh(rim, PrimitiveMesh::Cylinder, make_material(kDiscRimColor));
  }
  auto& disc_body = disc.add_component<Rigidbody>();
  // A kinematic body is moved by code alone, so the ball's weight cannot tip the disc.
  disc_body.is_kinematic = true;
  auto& disc_shape = disc.add_component<CylinderCollider>();
  // The collider follows the top and not the wider rim, so the rim carries no ball.
  disc_shape.radius = kDiscRadius;
  disc_shape.height = kDiscThickness;
  disc_shape.material.friction = 0.8f;
  disc.add_component<DiscGetthecoins>();
  game.Discobj = disc.ref();

  auto coin_material = make_material(kCoinColor);
  // Gives 0.15 + 0.45 = 0.6. The coin's lower edge is then at 0.32, below the top of a resting
  // ball at 0.83, so a rolling ball touches it.
  const float coin_y = 0.5f * kDiscThickness + kCoinHeight;
  int index = 0;
  for (const auto& [count, ring, phase] : {std::tuple{kInnerCoins, kInnerRing, 60.0f},
                                           std::tuple{kOuterCoins, kOuterRing, 30.0f}}) {
    for (int i = 0; i < count; ++i) {
      // The inner coins land at 60, 180 and 300 degrees and the outer ones at 30, 90 and so on up
      // to 330. None is at 0, which keeps the run toward +x open; a new count or phase must
      // preserve that gap.
      const float a = (phase + 360.0f * static_cast<float>(i) / static_cast<float>(count)) * kDeg2Rad;
      add_coin(scene, disc, {ring * std::cos(a), coin_y, ring * std::sin(a)}, coin_material, index++);
    }
  }

  GameObject& spawn = scene.create_object("BallSpawnPoint");
  // Measured from the disc's top, so the ball's centre starts at 0.15 + 1.0 = 1.15 and it drops a
  // short way onto the disc.
  spawn.transform().set_position({0.0f, 0.5f * kDiscThickness + kBallSpawnHeight, 0.0f});
  game.BallSpawnPoint = spawn.ref();

  GameObject& ground = scene.create_object("Ground");
  ground.transform().set_position({0.0f, kGroundY, 0.0f});
  auto& catcher = ground.add_component<BoxCollider>();
  catcher.is_trigger = true;
  // One unit high around y = -3, so a ball is caught at -2.5, before it reaches the floor drawn
  // near -3.6. It is wider than that floor, so balls that fly far out are caught too.
  catcher.size = {60.0f, 1.0f, 60.0f};
  ground.add_component<AudioSource>();
  ground.add_component<Ground_GetTheCoins>();
  GameObject& floor = scene.create_object("Floor", &ground);
  floor.transform().set_local_position({0.0f, -0.6f, 0.0f});
  floor.transform().set_local_scale({40.0f, 0.2f, 40.0f});
  mesh(floor, PrimitiveMesh::Cube, make_material(kFloorColor));

  // --- the controls -----------------------------------------------------------------------------
  Joystick& stick = ui::joystick(*rig.menus.game_play_screen, DiscGetthecoins::kJoystickName,
                                 Placement::at(Anchor::Bottom, {300.0f, 300.0f}, {0.0f, -150.0f}),
                                 JoystickBinding{"", ""});
  (void)stick;

  party::add_bot<BotGetTheCoins>(scene);
}

// The hub's tile: the disc from above with its coins and the ball.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Disc", Placement::centered(96, 96, 0, 0), "circle", kDiscColor);
  // The farthest coin, at (24, -24), is about 34 from the middle; with its radius of 9 it stays
  // inside the disc's 48.
  for (const auto& [x, y] : {std::pair{-26.0f, -18.0f}, std::pair{24.0f, -24.0f}, std::pair{-16.0f, 26.0f},
                             std::pair{28.0f, 18.0f}}) {
    ui::image(picture, "Coin", Placement::centered(18, 18, x, y), "circle", kCoinColor);
  }
  ui::image(picture, "Ball", Placement::centered(26, 26, 2, 2), "circle", kBallColor);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Get the coins", build_scene, paint_thumbnail);
}

}  // namespace qb::games::coins

// The entry point outside the coins namespace; the tests pass the inner register_scene to the
// harness directly.
void qb::games::register_coins(platform::SceneRegistry& registry) { coins::register_scene(registry); }
