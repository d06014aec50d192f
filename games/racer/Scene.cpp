/*
 * Turns one circuit layout into the playable scene. Road meshes, wall colliders, gate triggers and
 * the start grid all read the same RacerTrack, so a change to the layout moves them together,
 * while the camera limits are constants set for this circuit and have to be adjusted by hand.
 * build_scene() first has the party rig create the managers, menus and camera, because the later
 * steps attach to them and fill in the game manager's references. The cars are not placed here but
 * registered as templates, under the names the game manager is given.
 */
#include "games/racer/Scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "games/racer/CAmeraFollowRacer.h"
#include "games/racer/CarController.h"
#include "games/racer/Checkpoint_Racer.h"
#include "games/racer/FinishLine_Racer.h"
#include "games/racer/GameManager_Racer.h"
#include "games/racer/NetworkManager_Racer.h"
#include "games/racer/RacerBot.h"
#include "games/racer/RacerTrack.h"
#include "games/racer/mainmenu_racer.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/Mesh3D.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::racer {

using namespace qb::platform;

// Starts from the shared family's values, so a change to that family reaches Racer too, except in
// the two fields set here.
party::MenuTraits racer_menu() {
  party::MenuTraits t = party::MenuTraits::second_family();
  t.hide_list = party::MenuTraits::HideList::WithResultsNoNickname;
  t.nickname_rule = false;
  return t;
}

namespace {
// Editor-set values of this scene. World units, y up; the camera shows 7.9 x 14 units of the
// circuit (about 91 screen reference units to the unit) and follows the local car.
constexpr float kCameraHalfHeight = 7.0f;
constexpr Vec3 kCameraStart{0.0f, -6.0f, -10.0f};  // over the start grid
// Half of the 7.9 units shown is 3.95, so at this limit the view ends at x 6.55, just past the
// road's right edge at 5 + 1.4 = 6.4.
constexpr float kCameraMaxX = 2.6f;                // the circuit's sides stay on screen
constexpr float kFollowSpeed = 4.0f;

constexpr float kKerbWidth = 0.3f;   // beyond the road's edge on each side of a corner
constexpr float kWallThickness = 0.3f;
constexpr float kEdgeLine = 0.1f;    // the white line along the straights' edges
constexpr float kGateDepth = 0.4f;   // checkpoint and finish triggers, along the road
// The car's nose is half a unit ahead of its centre, so it starts 1.0 behind the line and clear of
// the trigger, which reaches back 0.2. Otherwise the first crossing could count on the grid.
constexpr float kGridBack = 1.5f;    // start grid: car centres this far behind the finish line
constexpr float kGridSide = 0.7f;    // ... and this far either side of the centre line

constexpr Vec2 kCarSize{0.6f, 1.0f};
constexpr float kCarAcceleration = 8.0f;  // newtons at full throttle: a top speed of 8 units/s
constexpr float kCarSteering = 3.0f;      // degrees per step at 5 units/s: a turning circle of ~1.9 units
// Drag sets the top speed together with thrust and mass, 8 / (1 * 1) = 8 units/s, so changing one
// of the three changes how the car drives.
constexpr float kCarDrag = 1.0f;          // 1/s
constexpr float kCarMass = 1.0f;

constexpr Color kGrass = Color::rgba8(52, 118, 64);
constexpr Color kAsphalt = Color::rgba8(62, 66, 78);
constexpr Color kKerbRed = Color::rgba8(214, 58, 58);
constexpr Color kKerbWhite = Color::rgba8(238, 238, 238);
constexpr Color kBarrier = Color::rgba8(36, 40, 52);
constexpr Color kGateMark = Color{1.0f, 1.0f, 1.0f, 0.22f};
constexpr Color kDark = Color::rgba8(24, 26, 34);

constexpr const char* kPlayer1Template = "Car_Player_1";
constexpr const char* kPlayer2Template = "Car_Player_2";

Vec3 at_z(Vec2 p, float z) { return {p.x, p.y, z}; }

// A band along the centre line between offsets `from` and `to` (left positive), over the
// segments `keep` accepts, as a flat mesh facing the camera.
template <class Keep>
Mesh3D band(const RacerTrack& track, float from, float to, float z, Keep keep) {
  Mesh3D m;
  const auto& line = track.centre_line();
  const auto& normals = track.normals();
  const std::size_t n = line.size();
  // Piece i is judged by its first point. Both ends are offset along their own normals, so
  // neighbouring quads share an edge and leave no gap in a bend. The corners are passed in order
  // round the quad; swapping two would twist it.
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep(i)) continue;
    const std::size_t j = (i + 1) % n;
    m.add_quad(at_z(line[i] + normals[i] * from, z), at_z(line[i] + normals[i] * to, z),
               at_z(line[j] + normals[j] * to, z), at_z(line[j] + normals[j] * from, z), {0.0f, 0.0f, -1.0f});
  }
  return m;
}

void flat_mesh(Scene& scene, const char* name, Mesh3D mesh, Color color) {
  GameObject& o = scene.create_object(name);
  auto& r = o.add_component<MeshRenderer>();
  r.set_mesh(std::move(mesh));
  r.set_shared_material(make_material(color));
  r.lit = false;
  // Both faces are drawn, so the winding of a quad cannot hide it.
  r.double_sided = true;
}

SpriteRenderer& sprite(GameObject& o, const char* picture, Color color, Vec2 size, int order) {
  auto& s = o.add_component<SpriteRenderer>();
  s.sprite = picture;
  s.color = color;
  s.size = size;
  s.sorting_order = order;
  return s;
}

GameObject& child(GameObject& parent, const std::string& name, Vec2 at) {
  GameObject& o = parent.scene().create_object(name, &parent);
  o.transform().set_local_position({at.x, at.y, 0.0f});
  return o;
}

void build_road(Scene& scene, const RacerTrack& track) {
  const float h = track.layout().half_width;
  const auto& arc = track.on_arc();
  auto all = [](std::size_t) { return true; };
  // The camera sits at z -10, so a smaller z is nearer to it: the edge lines at 0.02 show on top
  // of the road at 0.03, and kerbs and barriers at 0.04 stay beneath it where bands meet.
  flat_mesh(scene, "Road", band(track, -h, h, 0.03f, all), kAsphalt);
  // Even pieces are red and odd ones white, which makes the stripes. One mesh has one colour, so
  // each kerb side needs two meshes.
  flat_mesh(scene, "KerbRed", band(track, h, h + kKerbWidth, 0.04f, [&](std::size_t i) { return arc[i] && i % 2 == 0; }),
            kKerbRed);
  flat_mesh(scene, "KerbWhite", band(track, h, h + kKerbWidth, 0.04f, [&](std::size_t i) { return arc[i] && i % 2 == 1; }),
            kKerbWhite);
  Mesh3D inner_red = band(track, -h - kKerbWidth, -h, 0.04f, [&](std::size_t i) { return arc[i] && i % 2 == 0; });
  Mesh3D inner_white = band(track, -h - kKerbWidth, -h, 0.04f, [&](std::size_t i) { return arc[i] && i % 2 == 1; });
  flat_mesh(scene, "KerbRedInside", std::move(inner_red), kKerbRed);
  flat_mesh(scene, "KerbWhiteInside", std::move(inner_white), kKerbWhite);
  // The complement of the kerb test, so a piece has either kerbs or edge lines. These lie inside
  // the road's edge, kerbs outside it.
  Mesh3D lines = band(track, h - kEdgeLine, h, 0.02f, [&](std::size_t i) { return !arc[i]; });
  lines.append(band(track, -h, -h + kEdgeLine, 0.02f, [&](std::size_t i) { return !arc[i]; }));
  flat_mesh(scene, "EdgeLines", std::move(lines), kKerbWhite);
  // The barrier's far edge is at 1.4 + 0.3 + 0.3 = 2.0, equal to the corner radius, so on the
  // inside of a bend it shrinks to the arc's centre. A wider band would fold over itself there.
  const float wall_in = h + kKerbWidth;
  Mesh3D barrier = band(track, wall_in, wall_in + kWallThickness, 0.04f, all);
  barrier.append(band(track, -wall_in - kWallThickness, -wall_in, 0.04f, all));
  flat_mesh(scene, "Barriers", std::move(barrier), kBarrier);
}

// The walls: one static body, a box along each side of every centre-line piece.
void build_walls(Scene& scene, const RacerTrack& track) {
  GameObject& walls = scene.create_object("Walls");
  walls.add_component<Rigidbody2D>().body_type = RigidbodyType2D::Static;
  const auto& line = track.centre_line();
  const auto& normals = track.normals();
  // The middle of the barrier band: 1.4 + 0.3 + 0.15 = 1.85. The box's inner face is then at 1.7,
  // the kerb's outer edge, so cars stop where the barrier is drawn.
  const float offset = track.layout().half_width + kKerbWidth + 0.5f * kWallThickness;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    for (float side : {1.0f, -1.0f}) {
      const Vec2 a = line[i] + normals[i] * (side * offset);
      const Vec2 b = line[j] + normals[j] * (side * offset);
      const Vec2 d = b - a;
      const float length = glm::length(d);
      // On the inside of a tight bend a piece can shrink to almost nothing, and its direction
      // would then mean nothing.
      if (length < 1.0e-3f) continue;
      GameObject& wall = child(walls, "Wall", 0.5f * (a + b));
      wall.transform().set_local_rotation(quat_from_euler_deg({0.0f, 0.0f, std::atan2(d.y, d.x) / kDeg2Rad}));
      // The extra length makes each box reach half a thickness past both ends, so neighbours
      // overlap and leave no gap at the joints.
      wall.add_component<BoxCollider2D>().size = {length + kWallThickness, kWallThickness};
    }
  }
}

GameObject& gate(Scene& scene, const std::string& name, const Gate& g, float across) {
  GameObject& o = scene.create_object(name);
  o.transform().set_position(at_z(g.centre, 0.0f));
  // Turned so that local x runs along the road; the trigger's first size is therefore its depth
  // and the second its width.
  o.transform().set_rotation(quat_from_euler_deg({0.0f, 0.0f, g.heading}));
  auto& trigger = o.add_component<BoxCollider2D>();
  trigger.is_trigger = true;
  trigger.size = {kGateDepth, across};
  return o;
}

void build_gates(Scene& scene, const RacerTrack& track) {
  const float h = track.layout().half_width;
  // 2 * (1.4 + 0.3) + 0.3 = 3.7, while the walls leave 3.4 free. The trigger reaches 0.15 into
  // each wall, so no car gets past beside it.
  const float across = 2.0f * (h + kKerbWidth) + kWallThickness;
  // Numbers follow the driving order from 1, starting at the first corner after the finish line.
  // The bot finds its gates by these names, so name and CheckpointNumber must agree.
  int number = 1;
  for (const Gate& g : track.corner_gates()) {
    GameObject& cp = gate(scene, "Checkpoint_" + std::to_string(number), g, across);
    cp.add_component<Checkpoint_Racer>().CheckpointNumber = number;
    sprite(child(cp, "CheckpointMark", {0.0f, 0.0f}), "square", kGateMark, {0.12f, 2.0f * h}, 1);
    ++number;
  }
  GameObject& finish = gate(scene, "FinishLine", track.finish_gate(), across);
  finish.add_component<FinishLine_Racer>();
  constexpr int kRows = 8;
  const float cell = 2.0f * h / kRows;
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < kRows; ++row) {
      // Cells are 2.8 / 8 = 0.35 units wide. The two columns sit 0.175 before and after the line,
      // and the rows run from -1.225 to 1.225, filling the road edge to edge.
      const Vec2 at{(static_cast<float>(column) - 0.5f) * cell, -h + (static_cast<float>(row) + 0.5f) * cell};
      sprite(child(finish, "Checker", at), "square", (row + column) % 2 == 0 ? kKerbWhite : kDark, {cell, cell}, 1);
    }
  }
}

void build_car(GameObject& root, Color colour) {
  // Syncing the transform lets the other device show this car where its owner drives it.
  root.add_component<NetworkView>().sync_transform = true;
  auto& body = root.add_component<Rigidbody2D>();
  body.gravity_scale = 0.0f;  // seen from above: nothing falls
  body.mass = kCarMass;
  body.linear_drag = kCarDrag;
  body.angular_drag = 0.0f;  // the steering sets the turn every step
  root.add_component<BoxCollider2D>().size = kCarSize;
  // Wheels reach out to 0.38 from the middle and the body to 0.3, so 0.08 shows on each side.
  // Their order of 4 puts them under the body, and the collider leaves them out.
  for (float x : {-0.32f, 0.32f}) {
    for (float y : {-0.3f, 0.3f}) sprite(child(root, "Wheel", {x, y}), "rounded", kDark, {0.12f, 0.24f}, 4);
  }
  sprite(root, "rounded", colour, kCarSize, 5);
  sprite(child(root, "Windscreen", {0.0f, 0.14f}), "rounded", Color::rgba8(40, 52, 80), {0.44f, 0.2f}, 6);
  sprite(child(root, "Spoiler", {0.0f, -0.44f}), "square", kDark, {0.62f, 0.1f}, 6);
  auto& car = root.add_component<CarController>();
  car.acceleration = kCarAcceleration;
  car.steering = kCarSteering;
}

GameObject& spawn_point(Scene& scene, const char* name, const Gate& finish, float side) {
  const float a = finish.heading * kDeg2Rad;
  const Vec2 ahead{std::cos(a), std::sin(a)};
  const Vec2 left{-ahead.y, ahead.x};
  // A positive side is to the left. With the finish at (0.5, -9) and heading 0, player 1 starts at
  // (-1.0, -8.3) and player 2 at (-1.0, -9.7).
  const Vec2 at = finish.centre - ahead * kGridBack + left * side;
  GameObject& o = scene.create_object(name);
  o.transform().set_position(at_z(at, 0.0f));
  // A car's forward is its local up axis: facing the line means turning up onto the heading.
  o.transform().set_rotation(quat_from_euler_deg({0.0f, 0.0f, finish.heading - 90.0f}));
  // Local y points forward, so this mark lies 0.62 ahead of the centre, just in front of the car's
  // nose.
  GameObject& slot = child(o, "GridSlot", {0.0f, 0.5f * kCarSize.y + 0.12f});
  sprite(slot, "square", kKerbWhite, {kCarSize.x + 0.2f, 0.08f}, 1);
  return o;
}

// Sizes and offsets are given for scale 1 and multiplied alike, so the picture keeps its
// proportions. At 0.9 the outline is 207 wide and fits the menu's box of 220; the hub's tile uses
// 0.42.
void paint_track_picture(GameObject& parent, float scale) {
  auto px = [scale](float v) { return v * scale; };
  ui::image(parent, "TrackOutline", Placement::centered(px(230), px(230), 0, 0), "ring", kKerbWhite);
  ui::image(parent, "TrackRoad", Placement::centered(px(214), px(214), 0, 0), "ring", kAsphalt);
  ui::image(parent, "TrackFinish", Placement::centered(px(14), px(36), px(-2), px(95)), "square", kKerbWhite);
  ui::image(parent, "TrackCar1", Placement::centered(px(26), px(42), px(-85), px(-20)), "rounded", Theme::player_one);
  ui::image(parent, "TrackCar2", Placement::centered(px(26), px(42), px(92), px(30)), "rounded", Theme::player_two);
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  const RacerTrack track(racer_circuit());

  party::RigOptions options;
  options.title = "Racer";
  options.tagline = "Race round the circuit through every\ncheckpoint. First to 4 laps wins!";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.camera.position = kCameraStart;
  options.camera.background = kGrass;
  options.hud.clock = true;
  // Matches GameTime's initial value, so the label does not change when the first race starts.
  options.hud.clock_text = "40";
  options.hud.name_labels = true;
  options.hud.name_label_size = {220.0f, 48.0f};
  options.hud.name_label_offset = {0.0f, -72.0f};
  options.match_menu_placement =
      Placement::at(Anchor::TopLeft, {160.0f, 56.0f}, {Theme::screen_margin, 206.0f});
  // Has to run before the wiring below, which uses the manager, camera and menus it returns.
  auto rig = party::build_game_rig<GameManager_Racer, mainmenu_racer, NetworkManager_Racer>(
      scene, options,
      {.replay = &GameManager_Racer::SendReplayRequest, .match_menu = &GameManager_Racer::MainMenu});
  party::add_bot<RacerBot>(scene);
  GameManager_Racer& game = rig.game;

  auto& follow = rig.camera.game_object().add_component<CAmeraFollowRacer>();
  follow.FolloeSpeed = kFollowSpeed;
  follow.x.min = -kCameraMaxX;
  follow.x.max = kCameraMaxX;

  // --- the circuit ------------------------------------------------------------------------------
  build_road(scene, track);
  build_walls(scene, track);
  build_gates(scene, track);
  // Both points come from the same finish gate with opposite sides, so neither car starts closer
  // to the line.
  game.Player_1Spawn = spawn_point(scene, "Player_1Spawn", track.finish_gate(), kGridSide).ref();
  game.Player_2Spawn = spawn_point(scene, "Player_2Spawn", track.finish_gate(), -kGridSide).ref();
  game.Player_1_Prefab = Template{kPlayer1Template};
  game.Player_2_Prefab = Template{kPlayer2Template};
  // The names must equal those in the two Template fields above, or spawning finds no car. The
  // builders capture nothing from this function, so they stay usable after it returns.
  device.templates().add(kPlayer1Template, [](GameObject& root) { build_car(root, Theme::player_one); });
  device.templates().add(kPlayer2Template, [](GameObject& root) { build_car(root, Theme::player_two); });

  // --- the menu picture -------------------------------------------------------------------------
  const party::OnlineMenus& menus = rig.menus;
  GameObject& art = ui::element(*menus.main_menu_screen, "MenuPicture",
                                Placement::at(Anchor::Center, {220, 220}, {0, -72}));
  paint_track_picture(art, 0.9f);

  // --- the driving controls ---------------------------------------------------------------------
  GameObject& controls = ui::element(*menus.game_play_screen, "SwipeController",
                                     Placement::at(Anchor::BottomLeft, {300.0f, 300.0f}, {24.0f, -40.0f}));
  // The bot moves the stick by this same name, so its car is driven through the controls a player
  // uses.
  Joystick& stick = ui::joystick(controls, CarController::kJoystickName, Placement::fill(), JoystickBinding{"", ""});
  stick.range = 0.6f;  // full travel keeps the knob on screen in the corner
  game.SwipeController = controls.ref();
}

// The hub's tile: a ring of road with the two cars on it.
void paint_thumbnail(GameObject& picture) {
  paint_track_picture(picture, 0.42f);
}

// Nothing is built here: the registry keeps both functions under the build index and can call them
// when the scene or its tile is needed.
void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Racer", build_scene, paint_thumbnail);
}

}  // namespace qb::games::racer

// The entry point outside the racer namespace, so a caller needs no name from within it.
void qb::games::register_racer(platform::SceneRegistry& registry) {
  racer::register_scene(registry);
}
