/*
 * Builds the whole match scene in code and enters it, with its hub tile, in the scene registry.
 * build_scene() first registers recipes for the two monsters and four balls, which run later for
 * each spawn, then has the party rig make the camera, menus and managers. After that it lays the
 * road and places the spawn points, the ball spawner and the lane buttons, handing the game
 * manager references to what it needs. The lane positions at the top feed the monsters, the
 * spawner, the spawn points and the road marks alike, so they agree on where a lane is.
 */
#include "games/monster_road/Scene.h"

#include <array>
#include <string>

#include "games/monster_road/Ball_MonsterRoad.h"
#include "games/monster_road/BallsSpawner_MonsterRoad.h"
#include "games/monster_road/BotMonsterRoad.h"
#include "games/monster_road/GameManagerMonsterRoad.h"
#include "games/monster_road/MainmenuMonsterRoad.h"
#include "games/monster_road/NetworkManagerMonsterRoad.h"
#include "games/monster_road/PlayerMonsterRoad.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkView.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/Mesh3D.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::monster_road {

using namespace qb::platform;

namespace {
// Editor-set values of this scene, world units (y up, the road runs along +z away from the
// camera). The monsters stand at z = 30; the balls start at z = 100 and roll toward them.
constexpr std::array<float, 4> kLaneX = {-2.25f, -0.75f, 0.75f, 2.25f};
constexpr float kLaneWidth = 1.5f;
// 6.6 units: the outer lanes end at x = -3 and 3, and the road runs 0.3 further on either side.
// kLaneWidth has to match the spacing of kLaneX.
constexpr float kRoadWidth = 4.0f * kLaneWidth + 0.6f;
constexpr float kMonsterZ = 30.0f;
constexpr float kMonsterY = 0.6f;  // the body's centre above the road
constexpr float kMonsterRadius = 0.55f;
// Half of kBallDiameter, so a ball touches the road at y = 0; changing one needs the other changed
// too.
constexpr float kBallY = 0.42f;
constexpr float kBallDiameter = 0.84f;
// The road object starts at z = 428 and jumps back there at z = 340: its strip reaches from 452
// units behind its origin to 100 ahead, so the stretch in view is always covered; the marks
// repeat every 8 units, which divides the 88-unit jump, so the jump does not show.
constexpr float kRoadBehind = 452.0f;
// With the road at z = 428 the strip covers -24 to 528, at 340 it covers -112 to 440; the camera
// at z = 19 lies inside both.
constexpr float kRoadAhead = 100.0f;
constexpr float kMarkEvery = 8.0f;
constexpr float kMarkLength = 2.4f;

constexpr Vec3 kCameraPosition{0.0f, 6.2f, 19.0f};
constexpr float kCameraPitch = 24.0f;  // degrees down the road
constexpr float kCameraFieldOfView = 58.0f;

// Monsters, balls and pictures use the same constants, so a ball has the very colour of the
// monster that should catch it.
constexpr Color kRedColor = Color::rgba8(232, 72, 72);
constexpr Color kGreenColor = Color::rgba8(72, 196, 104);
constexpr Color kPurpleColor = Color::rgba8(156, 92, 226);
constexpr Color kYellowColor = Color::rgba8(246, 204, 58);
constexpr Color kRoadColor = Color::rgba8(58, 62, 80);
constexpr Color kMarkColor = Color::rgba8(220, 224, 236);
constexpr Color kVergeColor = Color::rgba8(46, 120, 84);
constexpr Color kSky = Color::rgba8(24, 30, 52);
constexpr Color kEyeWhite = Color::rgba8(250, 250, 250);
constexpr Color kPupil = Color::rgba8(24, 24, 32);

constexpr const char* kPlayer1Template = "Player_1_MonsterRoad";
constexpr const char* kPlayer2Template = "Player_2_MonsterRoad";
struct BallKind {
  const char* name;
  int color_id;
  Color color;
};
// The ids must equal the MonsterColor numbers, which the monsters carry in CurrentColor. The names
// double as the template names for spawning.
constexpr std::array<BallKind, 4> kBalls = {BallKind{"Ball_Red", 1, kRedColor}, BallKind{"Ball_Green", 2, kGreenColor},
                                            BallKind{"Ball_Purple", 3, kPurpleColor},
                                            BallKind{"Ball_Yellow", 4, kYellowColor}};

MeshRenderer& mesh(GameObject& o, PrimitiveMesh shape, const MaterialPtr& material) {
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = shape;
  r.set_shared_material(material);
  return r;
}

// One set of materials serves both monster templates: SetColor() switches a monster to another of
// them and does not alter the material itself, so recolouring one monster leaves the other alone.
struct Palette {
  MaterialPtr red = make_material(kRedColor), green = make_material(kGreenColor), purple = make_material(kPurpleColor),
              yellow = make_material(kYellowColor), white = make_material(kEyeWhite), pupil = make_material(kPupil);
};

void build_monster(GameObject& root, const Palette& p) {
  root.add_component<NetworkView>();  // each device moves its copy from the lane RPCs
  auto& shape = root.add_component<SphereCollider>();
  shape.radius = kMonsterRadius;
  // The look stands upright on the tipped root.
  GameObject& look = root.scene().create_object("Body", &root);
  look.transform().set_local_rotation(quat_from_euler_deg({45.0f, 0.0f, 0.0f}));
  // Only the skin is stretched; eyes and horns hang from the look instead, or this uneven scale
  // would distort them too.
  GameObject& body = root.scene().create_object("Skin", &look);
  body.transform().set_local_scale({1.1f, 0.62f, 1.0f});
  auto& skin = mesh(body, PrimitiveMesh::Capsule, p.red);
  for (float dx : {-0.22f, 0.22f}) {
    GameObject& eye = root.scene().create_object(dx < 0 ? "LeftEye" : "RightEye", &look);
    eye.transform().set_local_position({dx, 0.42f, -0.42f});
    eye.transform().set_local_scale(Vec3{0.3f});
    mesh(eye, PrimitiveMesh::Sphere, p.white);
    GameObject& pupil = root.scene().create_object("Pupil", &eye);
    // Local to the eye, whose scale of 0.3 applies here as well: the pupil sits 0.12 from the
    // eye's centre along z, and its scale comes to 0.135.
    pupil.transform().set_local_position({0.0f, 0.05f, -0.4f});
    pupil.transform().set_local_scale(Vec3{0.45f});
    mesh(pupil, PrimitiveMesh::Sphere, p.pupil);
  }
  for (float dx : {-0.5f, 0.5f}) {  // two little horns
    GameObject& horn = root.scene().create_object("Horn", &look);
    horn.transform().set_local_position({dx, 0.75f, 0.0f});
    horn.transform().set_local_rotation(quat_from_euler_deg({0.0f, 0.0f, dx < 0 ? 25.0f : -25.0f}));
    horn.transform().set_local_scale({0.14f, 0.4f, 0.14f});
    mesh(horn, PrimitiveMesh::Cylinder, p.white);
  }
  auto& m = root.add_component<PlayerMonsterRoad>();
  m.X_positions.assign(kLaneX.begin(), kLaneX.end());
  m.Redmaterial = p.red;
  m.GreenMaterial = p.green;
  m.PurpleMaterial = p.purple;
  m.YellowMaterial = p.yellow;
  // SetColor() repaints through this reference, so the skin alone changes. It stays red until
  // InitPlayer brings the drawn colour.
  m.rend = skin.ref<MeshRenderer>();
}

void build_ball(GameObject& root, const BallKind& kind, const MaterialPtr& material) {
  root.add_component<NetworkView>();  // each device rolls its own copy
  auto& body = root.add_component<Rigidbody>();
  // Kinematic and without gravity, so forces do not move the ball, and as a trigger its collider
  // reports a touch without pushing the monster. The collider's radius, 0.42, is half the look's
  // scale.
  body.is_kinematic = true;
  body.use_gravity = false;
  auto& trigger = root.add_component<SphereCollider>();
  trigger.is_trigger = true;
  trigger.radius = 0.5f * kBallDiameter;
  GameObject& look = root.scene().create_object("BallLook", &root);
  look.transform().set_local_scale(Vec3{kBallDiameter});
  mesh(look, PrimitiveMesh::Sphere, material);
  root.add_component<Ball_MonsterRoad>().ColorID = kind.color_id;
}

void build_road(Scene& scene) {
  GameObject& road = scene.create_object("MonsterRoad");
  road.transform().set_position({0.0f, 0.0f, MonsterRoadMovement::kStartZ});
  road.add_component<MonsterRoadMovement>();
  const float length = kRoadBehind + kRoadAhead;
  // Local centre of the strip: 0.5 * (100 - 452) = -176, and with a length of 552 it reaches from
  // -452 to 100.
  const float middle = 0.5f * (kRoadAhead - kRoadBehind);
  auto surface = [&](const char* name, float x, float y, float width, float z, float len, const MaterialPtr& m) {
    GameObject& o = scene.create_object(name, &road);
    o.transform().set_local_position({x, y, z});
    o.add_component<MeshRenderer>().set_mesh(Mesh3D::strip(width, len));
    o.get_component<MeshRenderer>()->set_shared_material(m);
  };
  // The heights -0.02, 0 and 0.01 keep the layers apart; surfaces in one plane would flicker
  // through each other.
  surface("Verge", 0.0f, -0.02f, 40.0f, middle, length, make_material(kVergeColor));
  surface("RoadSurface", 0.0f, 0.0f, kRoadWidth, middle, length, make_material(kRoadColor));
  auto mark = make_material(kMarkColor);
  surface("LeftEdge", -0.5f * kRoadWidth + 0.12f, 0.01f, 0.12f, middle, length, mark);
  surface("RightEdge", 0.5f * kRoadWidth - 0.12f, 0.01f, 0.12f, middle, length, mark);
  // The dashes between the lanes: one mesh, not an object per dash.
  Mesh3D dashes;
  // 552 / 8 gives 69 rows, with centres from z = -448 to 96; the three dashed lines lie at x =
  // -1.5, 0 and 1.5.
  const int rows = static_cast<int>(length / kMarkEvery);
  for (int i = 0; i < rows; ++i) {
    const float z = -kRoadBehind + kMarkEvery * (static_cast<float>(i) + 0.5f);
    for (size_t lane = 0; lane + 1 < kLaneX.size(); ++lane) {
      dashes.append(Mesh3D::strip(0.1f, kMarkLength), {0.5f * (kLaneX[lane] + kLaneX[lane + 1]), 0.0f, z});
    }
  }
  GameObject& marks = scene.create_object("LaneMarks", &road);
  marks.transform().set_local_position({0.0f, 0.01f, 0.0f});
  auto& r = marks.add_component<MeshRenderer>();
  r.set_mesh(std::move(dashes));
  r.set_shared_material(mark);
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  auto palette = std::make_shared<Palette>();
  // The recipe runs after build_scene() has returned, so it holds the palette through a copied
  // shared_ptr; a capture by reference would dangle.
  device.templates().add(kPlayer1Template, [palette](GameObject& root) { build_monster(root, *palette); });
  device.templates().add(kPlayer2Template, [palette](GameObject& root) { build_monster(root, *palette); });
  for (const BallKind& kind : kBalls) {
    auto material = make_material(kind.color);
    // Captured by value: material is a local of this loop, and the balls are built later.
    device.templates().add(kind.name, [kind, material](GameObject& root) { build_ball(root, kind, material); });
  }

  party::RigOptions options;
  options.title = "Monster road";
  options.tagline = "Catch the balls of your colour (+2),\ndodge the others (-1). A and D: lanes.";
  options.camera.orthographic = false;
  options.camera.field_of_view = kCameraFieldOfView;
  options.camera.position = kCameraPosition;
  options.camera.rotation = quat_from_euler_deg({kCameraPitch, 0.0f, 0.0f});
  options.camera.background = kSky;
  options.hud.clock = true;
  // Keep this equal to the default GameTime of GameManagerMonsterRoad, or the display jumps when
  // the clock starts.
  options.hud.clock_text = "40";
  options.hud.name_labels = true;
  options.hud.score_font = Theme::font_heading;
  options.match_menu_placement = Placement::at(Anchor::TopLeft, {160.0f, 56.0f}, {Theme::screen_margin, 204.0f});
  // Has to come before the wiring below: the spawn points, templates and lane buttons are attached
  // to the manager and screens it returns.
  auto rig = party::build_game_rig<GameManagerMonsterRoad, MainmenuMonsterRoad, NetworkManagerMonsterRoad>(
      scene, options,
      {.replay = &GameManagerMonsterRoad::SendReplayRequest, .match_menu = &GameManagerMonsterRoad::MainMenu});
  party::add_bot<BotMonsterRoad>(scene);
  GameManagerMonsterRoad& game = rig.game;

  build_road(scene);

  GameObject& p1 = scene.create_object("Player_1Spawn");
  // Indices 1 and 2 are lanes 2 and 3, the ones PlayerMonsterRoad::start() sends; if they
  // differed, a monster spawned here would slide sideways as soon as InitPlayer ran.
  p1.transform().set_position({kLaneX[1], kMonsterY, kMonsterZ});
  GameObject& p2 = scene.create_object("Player_2Spawn");
  p2.transform().set_position({kLaneX[2], kMonsterY, kMonsterZ});
  game.Player_1Spawn = p1.ref();
  game.Player_2Spawn = p2.ref();
  game.Player_1_Prefab = Template{kPlayer1Template};
  game.Player_2_Prefab = Template{kPlayer2Template};

  GameObject& spawner_object = scene.create_object("BallsSpawner");
  spawner_object.transform().set_position({0.0f, kBallY, 0.0f});
  auto& spawner = spawner_object.add_component<BallsSpawner_MonsterRoad>();
  // The spawner needs a template for each lane: with three for four lanes it is not ready and
  // sends no waves.
  for (const BallKind& kind : kBalls) spawner.Balls.push_back(Template{kind.name});
  spawner.Positions.assign(kLaneX.begin(), kLaneX.end());

  // --- the menu picture: a monster between two balls --------------------------------------------
  const party::OnlineMenus& menus = rig.menus;
  {
    GameObject& art = ui::element(*menus.main_menu_screen, "MenuPicture",
                                  Placement::at(Anchor::Center, {420, 250}, {0, -90}));
    ui::image(art, "MenuBall_1", Placement::centered(64, 64, -140, -60), "circle", kRedColor);
    ui::image(art, "MenuBall_2", Placement::centered(52, 52, 140, -90), "circle", kPurpleColor);
    ui::image(art, "MenuBall_3", Placement::centered(44, 44, 60, -20), "circle", kYellowColor);
    ui::image(art, "MenuMonster", Placement::centered(130, 110, -10, 60), "rounded", kGreenColor);
  }

  // --- the lane buttons: each press is a key-down of A or D -------------------------------------
  GameObject& swipe = ui::element(*menus.game_play_screen, "SwipeController", Placement::stretch());
  // The key must be one that PlayerMonsterRoad::read_keys() asks for: a touch then takes the same
  // path as the keyboard.
  auto lane_button = [&](const char* name, Anchor anchor, float dx, const char* key, const char* arrow) {
    TouchButton& b = ui::touch_button(swipe, name, Placement::at(anchor, {200.0f, 130.0f}, {dx, -24.0f}), "",
                                      ControlBinding{key, "", 1.0f});
    ui::image(b.game_object(), std::string(name) + "Arrow", Placement::centered(64, 64), arrow, Theme::text);
  };
  lane_button("MoveLeftButton", Anchor::BottomLeft, Theme::screen_margin, "a", "arrow_left");
  // The offset counts from the anchor, so the button on the right edge needs a negative one to
  // stay on the screen.
  lane_button("MoveRightButton", Anchor::BottomRight, -Theme::screen_margin, "d", "arrow_right");
  game.SwipeController = swipe.ref();
}

// The hub's tile: a monster on a road with a ball coming.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Road", Placement::centered(44, 84, 0, 0), "square", kRoadColor);
  ui::image(picture, "Ball", Placement::centered(20, 20, 10, -24), "circle", kYellowColor);
  ui::image(picture, "Monster", Placement::centered(40, 34, -4, 22), "rounded", kGreenColor);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Monster road", build_scene, paint_thumbnail);
}

}  // namespace qb::games::monster_road

// A definition by qualified name needs an earlier declaration in qb::games, which comes from an
// included header.
void qb::games::register_monster_road(platform::SceneRegistry& registry) { monster_road::register_scene(registry); }
