#include "games/score_it/Scene.h"

#include <cmath>
#include <string>

#include "games/score_it/Ball.h"
#include "games/score_it/Basket.h"
#include "games/score_it/MainMenuScoreit.h"
#include "games/score_it/NetworkManager_ScoreIt.h"
#include "games/score_it/NormalBasket.h"
#include "games/score_it/ScoreItBot.h"
#include "games/score_it/ScoreitGameManager.h"
#include "games/score_it/TheBall.h"
#include "party/GameRig.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Time.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::score_it {

using namespace qb::platform;

namespace {
// Editor-set values of this scene. World units: the camera shows 9 x 16 of them (80 px each).
constexpr float kCameraHalfHeight = 8.0f;

// The ball: a shot straight up rises kApexHeight above the spawn line, clearing the basket.
constexpr float kSpawnY = -4.8f;
constexpr float kSpawnSpread = 2.0f;    // x of the side spawn points
constexpr float kBallGravityScale = 2.0f;
constexpr float kApexHeight = 8.6f;     // world units above the spawn line
constexpr float kShotForce = 10.0f;     // the shooting control's `force`
// Speed at launch for that apex, v = sqrt(2 g h), and the mass that one step of the shot force gives it.
constexpr float kLaunchSpeed = 18.37f;  // sqrt(2 * 9.81 * 2 * 8.6)
static_assert(kLaunchSpeed * kLaunchSpeed > 0.999f * 2.0f * 9.81f * kBallGravityScale * kApexHeight &&
                  kLaunchSpeed * kLaunchSpeed < 1.001f * 2.0f * 9.81f * kBallGravityScale * kApexHeight,
              "the launch speed must match the apex height");
constexpr float kBallMass = kShotForce * Time::kFixedDeltaTime / kLaunchSpeed;  // kg
constexpr float kBallRadius = 0.65f;    // while the picture is at full scale
constexpr float kBallShrunkScale = 0.4f;  // `scaleTo`: the ball far away at the basket
constexpr float kBallShrinkRate = 2.5f;   // `speed`
constexpr float kBallBounciness = 0.45f;

// The basket: rim ends either side of the opening, the "Success" trigger just under it.
constexpr float kBasketY = 1.8f;
constexpr float kBasketTravel = 2.0f;     // x of the side destinations
constexpr float kBasketHighY = 2.6f;      // the third destination, above the centre
constexpr float kBasketSpeed = 1.0f;      // world units per second
constexpr float kRimHalfWidth = 1.2f;     // centre to each rim end
constexpr float kRimRadius = 0.09f;
constexpr float kSuccessWidth = 1.4f;
constexpr float kSuccessHeight = 0.2f;
constexpr float kSuccessDepth = 0.3f;     // below the rim line
constexpr float kFailY = -2.65f;          // a missed ball ends as it reaches the court's far edge
constexpr float kFailWidth = 30.0f;
constexpr float kFailHeight = 0.5f;

// Drawing order of the court's pictures (higher on top). A falling ball draws at 0 (Ball).
constexpr int kFloorOrder = -20;
constexpr int kBackboardOrder = -4;
constexpr int kBackRimOrder = -1;
constexpr int kNetOrder = 2;
constexpr int kFrontRimOrder = 3;
constexpr int kRisingBallOrder = 5;  // the ball in front of everything until it falls

constexpr Color kBallColor = Color::rgba8(242, 124, 44);
constexpr Color kSeamColor = Color::rgba8(70, 30, 12);
constexpr Color kRimColor = Color::rgba8(255, 92, 54);
constexpr Color kBackRimColor = Color::rgba8(176, 52, 30);
constexpr Color kNetColor = Color::rgba8(245, 247, 255, 150);
constexpr Color kBoardColor = Color::rgba8(236, 240, 252, 235);
constexpr Color kBoardMarkColor = Color::rgba8(255, 92, 54);
constexpr Color kFloorColor = Color::rgba8(176, 108, 60);
constexpr Color kFloorEdgeColor = Color::rgba8(206, 138, 84);
constexpr Color kCourtLineColor = Color::rgba8(245, 247, 255, 110);
constexpr Color kHintColor = Color::rgba8(255, 236, 214);
constexpr Color kHintPillColor = Color::rgba8(90, 48, 22, 200);


// A picture on a new object under `parent` (or at the root) at `at`, turned `degrees` about z.
SpriteRenderer& picture(Scene& scene, const char* name, GameObject* parent, const char* sprite, Vec2 size,
                        Color color, int order, Vec2 at = {0.0f, 0.0f}, float degrees = 0.0f) {
  GameObject& o = scene.create_object(name, parent);
  o.transform().set_local_position({at.x, at.y, 0.0f});
  if (degrees != 0.0f) o.transform().set_local_rotation(quat_from_z_deg(degrees));
  auto& s = o.add_component<SpriteRenderer>();
  s.sprite = sprite;
  s.size = size;
  s.color = color;
  s.sorting_order = order;
  return s;
}

void add_ball_template(Device& device) {
  device.templates().add(kBallTemplate, [](GameObject& root) {
    root.set_name("Ball");
    auto& rb = root.add_component<Rigidbody2D>();
    rb.body_type = RigidbodyType2D::Kinematic;
    rb.mass = kBallMass;
    rb.gravity_scale = kBallGravityScale;
    rb.continuous = true;
    auto& collider = root.add_component<CircleCollider2D>();
    collider.radius = kBallRadius;
    collider.material.bounciness = kBallBounciness;
    Scene& scene = root.scene();
    const float d = 2.0f * kBallRadius;
    GameObject& look = picture(scene, "Ballsprite", &root, "circle", {d, d}, kBallColor, kRisingBallOrder)
                           .game_object();
    picture(scene, "SeamVertical", &look, "square", {0.07f, d}, kSeamColor, kRisingBallOrder + 1);
    picture(scene, "SeamHorizontal", &look, "square", {d, 0.07f}, kSeamColor, kRisingBallOrder + 1);
    picture(scene, "Shine", &look, "circle", {0.34f, 0.34f}, Color{1, 1, 1, 0.3f}, kRisingBallOrder + 1,
            {-0.24f, 0.27f});
    // "disappear": the picture shrinks away while the ball ends.
    auto& animator = root.add_component<Animator>();
    animator.target = look.ref();
    animator.add_trigger("disappear");
    animator.add_state({.name = "Idle"});
    animator.add_state({.name = "Disappear",
                        .duration = Ball::kEndSeconds,
                        .scale_to = Vec3{0.0f, 0.0f, 1.0f},
                        .ease = platform::Ease::QuadIn});
    animator.add_transition({std::string(Animator::kAnyState), "Disappear", {{"disappear"}}});
    auto& ball = root.add_component<Ball>();
    ball.scaleTo = {kBallShrunkScale, kBallShrunkScale, 1.0f};
    ball.speed = kBallShrinkRate;
    ball.Ballsprite = look.ref();
    ball.bounceSound = {"click", "pop"};
    ball.perfectSound = "ring";
  });
}

GameObject& marker(Scene& scene, const char* name, Vec2 at, GameObject* parent = nullptr) {
  GameObject& o = scene.create_object(name, parent);
  o.transform().set_position({at.x, at.y, 0.0f});
  return o;
}

void build_floor(Scene& scene) {
  picture(scene, "Floor", nullptr, "square", {9.4f, 6.0f}, kFloorColor, kFloorOrder, {0.0f, -5.4f});
  picture(scene, "FloorEdge", nullptr, "square", {9.4f, 0.12f}, kFloorEdgeColor, kFloorOrder + 1, {0.0f, -2.42f});
  picture(scene, "CourtLine", nullptr, "square", {9.4f, 0.06f}, kCourtLineColor, kFloorOrder + 1, {0.0f, -3.3f});
  for (float x : {-1.7f, 1.7f}) {
    picture(scene, "KeyLine", nullptr, "square", {0.06f, 4.8f}, kCourtLineColor, kFloorOrder + 1, {x, -5.7f});
  }
}

// The basket's pictures: a backboard behind, the rim's far edge, the net and the near edge. A
// falling ball draws between the far edge and the net, so it drops through the hoop.
void build_basket_look(Scene& scene, GameObject& basket) {
  picture(scene, "Backboard", &basket, "rounded", {3.8f, 2.3f}, kBoardColor, kBackboardOrder, {0.0f, 1.05f});
  picture(scene, "BoardMark", &basket, "rounded", {1.5f, 1.0f}, kBoardMarkColor, kBackboardOrder + 1, {0.0f, 0.62f});
  picture(scene, "BoardMarkInner", &basket, "rounded", {1.26f, 0.78f}, kBoardColor, kBackboardOrder + 2,
          {0.0f, 0.65f});
  picture(scene, "RimBack", &basket, "rounded", {2.5f, 0.12f}, kBackRimColor, kBackRimOrder, {0.0f, 0.1f});
  // The net: strings from the rim narrowing downwards, and two rings across them.
  constexpr float kNetDepth = 1.05f;
  for (float x : {-1.15f, -0.58f, 0.0f, 0.58f, 1.15f}) {
    const float bottom = x * 0.62f;
    const float length = std::hypot(x - bottom, kNetDepth);
    const float tilt = std::atan2(x - bottom, kNetDepth) * kRad2Deg;
    picture(scene, "NetString", &basket, "square", {0.05f, length}, kNetColor, kNetOrder,
            {(x + bottom) * 0.5f, -kNetDepth * 0.5f}, tilt);
  }
  picture(scene, "NetRing", &basket, "square", {2.0f, 0.05f}, kNetColor, kNetOrder, {0.0f, -0.38f});
  picture(scene, "NetRing", &basket, "square", {1.6f, 0.05f}, kNetColor, kNetOrder, {0.0f, -0.8f});
  picture(scene, "RimFront", &basket, "rounded", {2.6f, 0.17f}, kRimColor, kFrontRimOrder, {0.0f, 0.0f});
}

void build_court(Scene& scene, TheBall& shooter) {
  build_floor(scene);
  // The basket travels between its destinations; it starts at the centre.
  GameObject& basket = marker(scene, "Basket", {0.0f, kBasketY});
  auto& mover = basket.add_component<Basket>();
  mover.speed = kBasketSpeed;
  mover.centerDes = marker(scene, "centerDes", {0.0f, kBasketY}).ref();
  mover.Destination = {marker(scene, "Destination0", {-kBasketTravel, kBasketY}).ref(),
                       marker(scene, "Destination1", {kBasketTravel, kBasketY}).ref(),
                       marker(scene, "Destination2", {0.0f, kBasketHighY}).ref()};
  // Only moves from a level counter this game never reaches.
  auto& waypoints = basket.add_component<NormalBasket>();
  waypoints.localWaypoints = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  waypoints.speed = 1.0f;

  build_basket_look(scene, basket);
  for (const auto& [name, x] : {std::pair{"RimLeft", -kRimHalfWidth}, std::pair{"RimRight", kRimHalfWidth}}) {
    GameObject& rim = picture(scene, name, &basket, "circle", {2.0f * kRimRadius + 0.04f, 2.0f * kRimRadius + 0.04f},
                              kRimColor, kFrontRimOrder, {x, 0.0f})
                          .game_object();
    rim.add_component<CircleCollider2D>().radius = kRimRadius;
  }
  GameObject& success = scene.create_object("Success", &basket);
  success.set_tag("Success");
  success.transform().set_local_position({0.0f, -kSuccessDepth, 0.0f});
  auto& net = success.add_component<BoxCollider2D>();
  net.size = {kSuccessWidth, kSuccessHeight};
  net.is_trigger = true;

  GameObject& fail = marker(scene, "Fail", {0.0f, kFailY});
  fail.set_tag("Fail");
  auto& zone = fail.add_component<BoxCollider2D>();
  zone.size = {kFailWidth, kFailHeight};
  zone.is_trigger = true;

  shooter.SpawnPoint = {marker(scene, "SpawnPoint0", {-kSpawnSpread, kSpawnY}).ref(),
                        marker(scene, "SpawnPoint1", {0.0f, kSpawnY}).ref(),
                        marker(scene, "SpawnPoint2", {kSpawnSpread, kSpawnY}).ref()};
}

// A little hoop and ball between the menu's title and its buttons.
void build_menu_picture(GameObject& screen) {
  GameObject& art = ui::element(screen, "MenuPicture", Placement::centered(400, 220, 0, -85));
  ui::panel(art, "Board", Placement::centered(200, 124, 80, -38), kBoardColor, Theme::radius);
  Panel& mark = ui::panel(art, "Mark", Placement::centered(80, 54, 80, -28), kBoardColor, Theme::radius_small);
  mark.border_color = kBoardMarkColor;
  mark.border_width = 6.0f;
  ui::panel(art, "Rim", Placement::centered(136, 13, 80, 8), kRimColor, Theme::radius_pill);
  ui::image(art, "Ball", Placement::centered(104, 104, -90, 48), "circle", kBallColor);
  ui::panel(art, "SeamVertical", Placement::centered(6, 104, -90, 48), kSeamColor, 0);
  ui::panel(art, "SeamHorizontal", Placement::centered(104, 6, -90, 48), kSeamColor, 0);
  ui::image(art, "Flick", Placement::centered(48, 48, -90, -42), "arrow_up", Theme::accent);
}

}  // namespace

void build_scene(Scene& scene) {
  add_ball_template(scene.device());
  party::RigOptions options;
  options.title = "Score it";
  options.tagline = "Flick the ball into the moving basket.\nA clean basket scores 2!";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.sounds.music = "music";
  options.sounds.game_over = "gameover";
  options.hud.clock = true;
  options.hud.clock_name = "GameTime";
  options.hud.clock_text = std::to_string(ScoreitGameManager::kMatchSeconds);
  options.leave_label = "Menu";               // the results' second button: back to this game's menu
  options.countdown_blocks_input = false;     // shots may be taken during the countdown
  auto rig = party::build_game_rig<ScoreitGameManager, MainMenuScoreit, NetworkManager_ScoreIt>(
      scene, options,
      {.play = &ScoreitGameManager::StartGame,
       .replay = &ScoreitGameManager::Restartgame,
       .menu = &ScoreitGameManager::MainMenu});
  party::add_bot<ScoreItBot>(scene);

  GameObject& shooter_object = marker(scene, "TheBall", {0.0f, kSpawnY});
  auto& shooter = shooter_object.add_component<TheBall>();
  shooter.force = kShotForce;
  shooter.theBall = Template{kBallTemplate};
  shooter.fireSound = "flap";
  build_court(scene, shooter);
  build_menu_picture(*rig.menus.main_menu_screen);
  // On a pill of its own, so the court's lines never run through it; gone after the first shot.
  Panel& hint = ui::panel(*rig.menus.game_play_screen, "ShootHintPill",
                          Placement::at(Anchor::Bottom, {460, 52}, {0, -144}), kHintPillColor, Theme::radius_pill);
  hint.raycast_target = false;  // never in the way of a flick
  ui::text(hint, "ShootHint", Placement::fill(), "Tap the ball, then flick it up!", Theme::font_caption, kHintColor);
  shooter.hint = hint.game_object().ref();
}

// The hub's tile: the menu's backboard, rim and ball, small.
void paint_thumbnail(GameObject& picture) {
  ui::panel(picture, "Board", Placement::centered(70, 44, 22, -22), kBoardColor, Theme::radius_small);
  ui::panel(picture, "Rim", Placement::centered(50, 6, 22, 2), kRimColor, Theme::radius_pill);
  ui::image(picture, "Ball", Placement::centered(42, 42, -30, 18), "circle", kBallColor);
  ui::panel(picture, "Seam", Placement::centered(42, 3, -30, 18), kSeamColor, 0);
}

void register_scene(SceneRegistry& registry) { registry.add(kBuildIndex, "Score it", build_scene, paint_thumbnail); }

}  // namespace qb::games::score_it

void qb::games::register_score_it(platform::SceneRegistry& registry) { score_it::register_scene(registry); }
