/*
 * Builds the dodge scene in code and offers it to the registry through register_dodge. build_scene
 * makes the shared rig first, because the manager and menu screens it returns are filled in and
 * extended by the later steps. Characters, balls and break-up pieces are not placed in the scene:
 * their builders are registered as templates, and the manager, the spawner and the ball refer to
 * those templates by name. The name constants tie the two sides together, so a template must be
 * registered under the same constant that its user holds.
 */
#include "games/dodge/Scene.h"

#include <array>
#include <string>

#include "games/dodge/BallSpawner.h"
#include "games/dodge/Ball_Dodge.h"
#include "games/dodge/DodgeBot.h"
#include "games/dodge/GameManagerDodge.h"
#include "games/dodge/MainMenuDodge.h"
#include "games/dodge/NetworkManagerDodge.h"
#include "games/dodge/Player_Dodge.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/fx/ShrinkAway.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::dodge {

using namespace qb::platform;

namespace {
// Editor-set values of this scene. World units: the camera shows 7.2 x 12.8 units, 100 screen
// reference units to the unit, centred on the origin (y up).
constexpr float kCameraHalfHeight = 6.4f;
// The view ends at y = -6.4, so 2 units, or 200 reference units, lie between the ground's top and
// the lower screen edge.
constexpr float kGroundTop = -4.4f;  // the characters stand on it; the hold buttons sit below
constexpr float kGroundThickness = 0.4f;
constexpr float kWallX = 3.9f;  // just outside the view
constexpr Vec2 kCharacterSize{0.8f, 0.8f};
// The position is the character's centre: -4.4 + 0.4 = -4.0 puts its lower edge exactly on the
// ground.
constexpr float kCharacterY = kGroundTop + 0.5f * kCharacterSize.y;
constexpr float kPlayer1SpawnX = -1.5f;
constexpr float kPlayer2SpawnX = 1.5f;
constexpr float kMovementSpeed = 5.0f;  // units per second
// The view is 3.6 units wide each side and the character's half width is 0.4, so at -3.0 its edge
// is at -3.4. That leaves 0.2 for the overshoot, which is a frame of 0.04 s at 5 units per second.
constexpr float kMinX = -3.0f;          // with one frame's overshoot the character stays on screen
constexpr float kMaxX = 3.0f;
constexpr float kDropY = 4.5f;  // just under the score cards
// The points span the same range as kMinX to kMaxX, so standing at a limit is no shelter. Balls
// level with each other at neighbouring points leave 1.0 - 0.64 = 0.36 between them, too narrow
// for a 0.8 wide character; skipping one point leaves 1.36.
constexpr std::array<float, 7> kDropX = {-3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f};
constexpr float kBallRadius = 0.32f;
constexpr float kBallGravityScale = 0.5f;  // a readable fall: about 1.8 s to the characters
constexpr Color kBallColour = Color::rgba8(255, 196, 61);
constexpr float kEffectDelay = 2.0f;  // BrokenBall: seconds before the pieces shrink
constexpr float kEffectStartScale = 0.6973167f;
// The spawner is part of the scene on each device instead of being spawned over the network, so
// its view id is fixed here and has to be the same on both.
constexpr int kSpawnerViewId = 3;

constexpr const char* kPlayer1Template = "Player_1_Dodge";
constexpr const char* kPlayer2Template = "Player_2_Dodge";
constexpr const char* kBallTemplate = "Ball_Dodge";
constexpr const char* kEffectTemplate = "BrokenBall";

// Shared by both character templates, which differ only in colour. The box collider and the body
// sprite take the same size, so what is seen is what can be struck.
void build_character(GameObject& root, Color colour) {
  root.add_component<NetworkView>().sync_transform = true;
  // Kinematic, so neither gravity nor a ball's impact moves the character; its position comes from
  // the owner's steps and the synced transform.
  root.add_component<Rigidbody2D>().body_type = RigidbodyType2D::Kinematic;
  root.add_component<BoxCollider2D>().size = kCharacterSize;
  auto& body = root.add_component<SpriteRenderer>();
  body.sprite = "rounded";
  body.color = colour;
  body.size = kCharacterSize;
  body.sorting_order = 2;
  for (float dx : {-0.18f, 0.18f}) {  // two eyes looking up at the balls
    // The eyes are children of the root, so they follow it with no code of their own. Drawing
    // order 3 puts them over the body at 2, and balls at 1 pass behind both.
    GameObject& eye = root.scene().create_object(dx < 0 ? "LeftEye" : "RightEye", &root);
    eye.transform().set_local_position({dx, 0.14f, 0.0f});
    auto& e = eye.add_component<SpriteRenderer>();
    e.sprite = "circle";
    e.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    e.size = {0.2f, 0.2f};
    e.sorting_order = 3;
  }
  auto& p = root.add_component<Player_Dodge>();
  p.MovementSpeed = kMovementSpeed;
  p.MinX = kMinX;
  p.MaxX = kMaxX;
}

void build_ball(GameObject& root) {
  root.add_component<NetworkView>();  // each device simulates its own copy
  auto& body = root.add_component<Rigidbody2D>();
  body.gravity_scale = kBallGravityScale;
  // Continuous detection keeps a fast ball from passing through a thin collider between two
  // physics steps.
  body.continuous = true;
  root.add_component<CircleCollider2D>().radius = kBallRadius;
  auto& s = root.add_component<SpriteRenderer>();
  s.sprite = "circle";
  s.color = kBallColour;
  // The sprite's size is a full width while the collider takes a radius, hence the doubling: 0.64
  // across for a radius of 0.32.
  s.size = {2.0f * kBallRadius, 2.0f * kBallRadius};
  s.sorting_order = 1;
  root.add_component<Ball_Dodge>().DestroyEffect = Template{kEffectTemplate};
}

void build_broken_ball(GameObject& root) {
  constexpr std::array<Vec2, 5> kPieces = {Vec2{-0.22f, 0.05f}, Vec2{0.2f, 0.1f}, Vec2{0.0f, 0.24f},
                                           Vec2{-0.1f, -0.16f}, Vec2{0.16f, -0.14f}};
  // The pieces carry no body or collider, so they neither fall nor strike anything. Even indices
  // become triangles and odd ones diamonds, and their centres lie within the radius of the ball
  // they replace.
  for (size_t i = 0; i < kPieces.size(); ++i) {
    GameObject& piece = root.scene().create_object("Piece_" + std::to_string(i), &root);
    piece.transform().set_local_position({kPieces[i].x, kPieces[i].y, 0.0f});
    auto& s = piece.add_component<SpriteRenderer>();
    s.sprite = i % 2 == 0 ? "triangle" : "diamond";
    s.color = kBallColour;
    s.size = {0.24f, 0.24f};
    s.sorting_order = 1;
  }
  // The fade sits on the root, so the pieces shrink together as its children.
  auto& fade = root.add_component<ShrinkAway>();
  fade.delay = kEffectDelay;
  fade.start_scale = kEffectStartScale;
  fade.rate = 1.0f;
}

// Takes the centre and full size of a box. Without a rigid body the collider stays put, and
// without a sprite it is invisible; the object is returned so that the ground can be given both a
// tag and a picture.
GameObject& static_box(Scene& scene, const char* name, Vec2 at, Vec2 size) {
  GameObject& o = scene.create_object(name);
  o.transform().set_position({at.x, at.y, 0.0f});
  o.add_component<BoxCollider2D>().size = size;
  return o;
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  party::RigOptions options;
  options.title = "Dodge";
  options.tagline = "Steer clear of the falling balls.\nA strike costs you and pays your rival.";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.hud.clock = true;
  options.hud.clock_text = "30";
  options.hud.name_labels = true;
  options.hud.name_label_size = {200.0f, 48.0f};
  options.hud.name_label_offset = {0.0f, -80.0f};
  options.match_menu_placement =
      Placement::at(Anchor::TopLeft, {160.0f, 56.0f}, {Theme::screen_margin, 206.0f});
  auto rig = party::build_game_rig<GameManagerDodge, MainMenuDodge, NetworkManagerDodge>(
      scene, options,
      {.replay = &GameManagerDodge::SendReplayRequest, .match_menu = &GameManagerDodge::MainMenu});
  party::add_bot<DodgeBot>(scene);
  GameManagerDodge& game = rig.game;

  // --- the play field ----------------------------------------------------------------------------
  GameObject& ground = static_box(scene, "Ground", {0.0f, kGroundTop - 0.5f * kGroundThickness},
                                  {2.0f * kWallX + 1.0f, kGroundThickness});
  ground.set_tag("Ground");
  // The width of 2 * 3.9 + 1 = 8.8 reaches 4.4 on each side, level with the outer faces of the
  // walls, so there is no gap in the corners.
  auto& floor = ground.add_component<SpriteRenderer>();
  floor.sprite = "square";
  floor.color = Theme::surface_alt;
  floor.size = {2.0f * kWallX + 1.0f, kGroundThickness};
  // The centre is moved out by half the wall's thickness, which puts the inner face at exactly
  // kWallX. A height of 14 covers the 12.8 units of the view and rises well above the drop points.
  static_box(scene, "LeftWall", {-kWallX - 0.25f, 0.0f}, {0.5f, 14.0f});
  static_box(scene, "RightWall", {kWallX + 0.25f, 0.0f}, {0.5f, 14.0f});

  // The spawn objects are bare markers: only their positions matter, and the manager holds
  // references to them.
  GameObject& p1 = scene.create_object("Player_1Spawn");
  p1.transform().set_position({kPlayer1SpawnX, kCharacterY, 0.0f});
  GameObject& p2 = scene.create_object("Player_2Spawn");
  p2.transform().set_position({kPlayer2SpawnX, kCharacterY, 0.0f});
  game.Player_1Spawn = p1.ref();
  game.Player_2Spawn = p2.ref();
  game.Player_1_Prefab = Template{kPlayer1Template};
  game.Player_2_Prefab = Template{kPlayer2Template};

  GameObject& spawner_object = scene.create_object("BallSpawner");
  spawner_object.add_component<NetworkView>().view_id = kSpawnerViewId;
  auto& spawner = spawner_object.add_component<BallSpawner>();
  spawner.Ball_Dodge = Template{kBallTemplate};
  for (size_t i = 0; i < kDropX.size(); ++i) {
    GameObject& point = scene.create_object("DropPoint_" + std::to_string(i));
    point.transform().set_position({kDropX[i], kDropY, 0.0f});
    spawner.Spawnpoints.push_back(point.ref());
  }
  game.BallSpawnerObject = spawner_object.ref();

  // A template builder receives only the root, so a lambda supplies the colour here; the ball and
  // effect builders already have that shape and are passed directly.
  device.templates().add(kPlayer1Template,
                         [](GameObject& root) { build_character(root, Theme::player_one); });
  device.templates().add(kPlayer2Template,
                         [](GameObject& root) { build_character(root, Theme::player_two); });
  device.templates().add(kBallTemplate, build_ball);
  device.templates().add(kEffectTemplate, build_broken_ball);

  // --- the menu picture: a character under three falling balls ----------------------------------
  const party::OnlineMenus& menus = rig.menus;
  {
    // Offsets in these placements grow downwards, unlike the world's y: the balls at -80, -30 and
    // -95 are above the character at 70.
    GameObject& art = ui::element(*menus.main_menu_screen, "MenuPicture",
                                  Placement::at(Anchor::Center, {420, 250}, {0, -90}));
    ui::image(art, "MenuBall_1", Placement::centered(70, 70, -120, -80), "circle", kBallColour);
    ui::image(art, "MenuBall_2", Placement::centered(56, 56, 20, -30), "circle", kBallColour);
    ui::image(art, "MenuBall_3", Placement::centered(64, 64, 140, -95), "circle", kBallColour);
    ui::image(art, "MenuCharacter", Placement::centered(110, 110, -40, 70), "rounded", Theme::player_one);
  }

  // --- the hold buttons ---------------------------------------------------------------------------
  GameObject& controls = scene.create_object("TouchControls_Dodge");
  auto& touch = controls.add_component<TouchControls_Dodge>();
  GameObject& screen = *menus.game_play_screen;
  // Makes one hold button with its arrow picture. The key binding makes a press count as holding
  // that key, and the listeners also pass the press and release to the touch controls.
  auto hold = [&](const char* name, Anchor anchor, float dx, const char* key, const char* arrow, bool left) {
    TouchButton& b = ui::touch_button(screen, name, Placement::at(anchor, {200.0f, 130.0f}, {dx, -24.0f}), "",
                                      ControlBinding{key, "", 1.0f});
    ui::image(b.game_object(), std::string(name) + "Arrow", Placement::centered(64, 64), arrow, Theme::text);
    // The listeners outlive this function, so they copy a reference instead of capturing the local
    // variable, and look the component up on each call in case it is gone.
    Ref<TouchControls_Dodge> t = touch.ref<TouchControls_Dodge>();
    b.on_pressed.add_listener([t, left] {
      if (auto* c = t.get()) left ? c->MoveLeft() : c->MoveRight();
    });
    b.on_released.add_listener([t] {
      if (auto* c = t.get()) c->Stop();
    });
  };
  // The side offsets are mirrored: positive moves in from the left edge, negative moves in from
  // the right one.
  hold("MoveLeftButton", Anchor::BottomLeft, Theme::screen_margin, "left", "arrow_left", true);
  hold("MoveRightButton", Anchor::BottomRight, -Theme::screen_margin, "right", "arrow_right", false);
}

// The hub's tile: a character under falling balls.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Ball1", Placement::centered(26, 26, -30, -30), "circle", kBallColour);
  ui::image(picture, "Ball2", Placement::centered(22, 22, 24, -12), "circle", kBallColour);
  ui::image(picture, "Character", Placement::centered(48, 48, -6, 26), "rounded", Theme::player_one);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Dodge", build_scene, paint_thumbnail);
}

}  // namespace qb::games::dodge

void qb::games::register_dodge(platform::SceneRegistry& registry) {
  dodge::register_scene(registry);
}
