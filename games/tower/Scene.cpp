/*
 * Assembles the tower match entirely in code and paints the tile that stands for it in the hub.
 * Registration hands both functions to the registry. The builder works in order: figure templates,
 * then the shared rig, then the parts that hang on the rig's game, camera and menu objects. Steps
 * are stored bottom first, so one index names the same step here, in the symbol code and for the
 * bot. Object names are part of the contract too, since the bot finds the button row and the
 * buttons by name.
 */
#include "games/tower/Scene.h"

#include <string>

#include "games/tower/CameraFollow_Tower.h"
#include "games/tower/GameManagerTower.h"
#include "games/tower/MainMenuTower.h"
#include "games/tower/NetworkManagerTower.h"
#include "games/tower/Player_Tower.h"
#include "games/tower/PointsContainer.h"
#include "games/tower/TowerBot.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkView.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/TextMesh.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::tower {

using namespace qb::platform;

namespace {
// Editor-set values of this scene, world units (y up; the camera looks along +z).
constexpr float kStepRise = 1.8f;  // from one step's top to the next: a figure fits between
// With a rise of 1.8 and a slab 0.35 thick, 1.45 units stay clear between one slab and the next; a
// taller figure or a thicker slab needs a larger kStepRise.
constexpr Vec3 kStepSize{3.8f, 0.35f, 1.6f};
constexpr Vec3 kSignSize{0.9f, 0.9f, 0.3f};  // the symbol's board, at the back of the step between the lanes
// The slab reaches 1.9 to each side and the board 0.45, so a lane at 1.2 keeps a figure on the
// slab and beside the symbol instead of in front of it.
constexpr float kLaneX = 1.2f;               // the figures stand left (player 1) and right (player 2)
constexpr float kSymbolSize = 0.62f;         // the 3D text's line height on the board
constexpr float kMoveSpeed = 5.0f;
constexpr Vec3 kCameraPosition{0.0f, 3.0f, -11.0f};
constexpr float kCameraPitch = 8.0f;  // degrees down
constexpr float kCameraFieldOfView = 55.0f;
constexpr float kCameraYOffset = 2.6f;
constexpr float kCameraFollowSpeed = 3.0f;
// A fixed id gives this view the same number in every copy of the scene.
constexpr int kPointsViewId = 3;

// The 3D scene and the hub's tile share these colours, so a change here shows in both.
constexpr Color kStepColors[2] = {Color::rgba8(84, 110, 190), Color::rgba8(70, 92, 166)};
constexpr Color kTopStepColor = Color::rgba8(232, 176, 52);
constexpr Color kPillarColor = Color::rgba8(46, 56, 96);
constexpr Color kGroundColor = Color::rgba8(38, 84, 74);
constexpr Color kSkyColor = Color::rgba8(120, 170, 220);
constexpr Color kSymbolColor = Color::rgba8(255, 255, 255);
constexpr Color kSignColor = Color::rgba8(30, 36, 64);
constexpr Color kPlayerColors[2] = {Color::rgba8(240, 92, 84), Color::rgba8(90, 200, 120)};

// The shape gets its size from the object's scale, so an object with children that must keep their
// own size should not carry the mesh itself.
MeshRenderer& mesh(GameObject& o, PrimitiveMesh shape, const MaterialPtr& material) {
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = shape;
  r.set_shared_material(material);
  return r;
}

// Step 0 is centred on the origin and step 11, the top one, at y = 19.8.
Vec3 step_centre(int i) {
  return {0.0f, static_cast<float>(i) * kStepRise, 0.0f};
}
// Where a figure's feet are on step i, in its own lane.
Vec3 stand_at(int i, float lane_x) {
  // Half the slab's thickness lifts the feet from its centre to its upper face: step 0 in the left
  // lane gives (-1.2, 0.175, 0).
  Vec3 p = step_centre(i);
  p.x = lane_x;
  p.y += 0.5f * kStepSize.y;
  return p;
}

// A figure: a capsule body with a head, upright although the figure itself is spawned turned
// -45 degrees about x; the animator squashes it while it jumps.
void add_figure_template(Device& device, const char* name, Color color) {
  // Made once per template and captured by value: the stored function runs after this one has
  // returned, and the figures it builds share the two materials.
  auto body_material = make_material(color);
  auto face_material = make_material(Color::rgba8(250, 240, 226));
  device.templates().add(name, [body_material, face_material](GameObject& root) {
    root.set_name("Figure");
    root.add_component<NetworkView>();  // each device moves its own copy from the answers
    root.add_component<AudioSource>();
    GameObject& look = root.scene().create_object("Body", &root);
    // Cancels the -45 degree turn of the spawned root, so the two angles must change together.
    look.transform().set_local_rotation(quat_from_euler_deg({45.0f, 0.0f, 0.0f}));
    GameObject& torso = root.scene().create_object("Torso", &look);
    torso.transform().set_local_position({0.0f, 0.45f, 0.0f});
    torso.transform().set_local_scale({0.55f, 0.45f, 0.55f});
    mesh(torso, PrimitiveMesh::Capsule, body_material);
    GameObject& head = root.scene().create_object("Head", &look);
    head.transform().set_local_position({0.0f, 1.08f, 0.0f});
    head.transform().set_local_scale(Vec3{0.42f});
    mesh(head, PrimitiveMesh::Sphere, face_material);
    auto& anim = root.add_component<Animator>();
    // The animator scales Body and not the root, so torso and head stretch together while the
    // root's own transform is left alone.
    anim.target = look.ref();
    anim.add_bool(Player_Tower::kJump);
    anim.add_state({.name = "Idle", .duration = 0.12f, .scale_to = Vec3{1.0f}});
    anim.add_state({.name = "Jump", .duration = 0.12f, .scale_to = Vec3{0.9f, 1.15f, 0.9f}});
    anim.add_transition({"Idle", "Jump", {{Player_Tower::kJump, true}}});
    anim.add_transition({"Jump", "Idle", {{Player_Tower::kJump, false}}});
    auto& p = root.add_component<Player_Tower>();
    p.PlayerMoveSpeed = kMoveSpeed;
  });
}

// Appends kSteps entries to the container, so it expects an empty one: a second call would leave
// 24 steps, and the code needs one digit per step.
void build_tower(Scene& scene, PointsContainer& container) {
  GameObject& ground = scene.create_object("Ground");
  ground.transform().set_position({0.0f, -0.6f, 4.0f});
  ground.transform().set_local_scale({30.0f, 0.4f, 30.0f});
  mesh(ground, PrimitiveMesh::Cube, make_material(kGroundColor));

  const float top = static_cast<float>(kSteps - 1) * kStepRise;
  GameObject& pillar = scene.create_object("Pillar");
  // Centred at half the tower's height (9.9) and 21.8 tall, the pillar runs from y = -1 to 20.8,
  // past both ends. Its front face lies at z = 0.8, flush with the back of the slabs.
  pillar.transform().set_position({0.0f, 0.5f * top, 0.5f * kStepSize.z + 0.4f});
  pillar.transform().set_local_scale({1.6f, top + 2.0f, 0.8f});
  mesh(pillar, PrimitiveMesh::Cube, make_material(kPillarColor));

  // Made before the loop so that the steps share a few materials instead of each owning a set.
  const MaterialPtr step_materials[2] = {make_material(kStepColors[0]), make_material(kStepColors[1])};
  const MaterialPtr top_material = make_material(kTopStepColor);
  const MaterialPtr sign_material = make_material(kSignColor);
  for (int i = 0; i < kSteps; ++i) {
    GameObject& step = scene.create_object("TowerPoint_" + std::to_string(i));
    step.transform().set_position(step_centre(i));
    // The slab is a child so that its scale does not stretch the text, the stand point and the
    // board, which hang on the unscaled step.
    GameObject& slab = scene.create_object("Slab", &step);
    slab.transform().set_local_scale(kStepSize);
    // Step 11 is gold; below it even steps take the first blue and odd steps the second.
    mesh(slab, PrimitiveMesh::Cube, i == kSteps - 1 ? top_material : step_materials[i % 2]);
    // The symbol on a board at the back of the step (children: the slab, the text, the stand
    // point, the board).
    const Vec3 sign_at{0.0f, 0.5f * kStepSize.y + 0.5f * kSignSize.y + 0.05f,
                       0.5f * (kStepSize.z - kSignSize.z)};
    GameObject& label = scene.create_object("Symbol", &step);
    // The board is centred at z = 0.65 with its front at 0.5; the text sits at 0.49, a hair nearer
    // the camera, so the board does not hide it.
    label.transform().set_local_position({sign_at.x, sign_at.y, sign_at.z - 0.5f * kSignSize.z - 0.01f});
    auto& text = label.add_component<TextMesh>();
    // A placeholder until the match's code arrives and InitPoint sets the real symbol.
    text.text = "?";
    text.character_size = kSymbolSize;
    text.bold = true;
    text.color = kSymbolColor;
    // Lies on the step's centre line at the height stand_at uses, without a lane offset, because
    // both figures share this one point.
    GameObject& stand = scene.create_object("PlayerMoveTolPoint", &step);
    stand.transform().set_local_position({0.0f, 0.5f * kStepSize.y, 0.0f});
    GameObject& sign = scene.create_object("Sign", &step);
    sign.transform().set_local_position(sign_at);
    sign.transform().set_local_scale(kSignSize);
    mesh(sign, PrimitiveMesh::Cube, i == kSteps - 1 ? top_material : sign_material);
    auto& point = step.add_component<TowerPoint>();
    point.Text3d = text.ref<TextMesh>();
    point.PlayerPoint = stand.ref();
    // Loop order makes the vector index the step number, bottom first, which the symbol code and
    // the bot both rely on.
    container.Points.push_back(point.ref<TowerPoint>());
  }
}

}  // namespace

void build_scene(Scene& scene) {
  // The names registered here are the ones game.Player_1_Prefab and Player_2_Prefab refer to
  // below.
  add_figure_template(scene.device(), kPlayer1Template, kPlayerColors[0]);
  add_figure_template(scene.device(), kPlayer2Template, kPlayerColors[1]);

  party::RigOptions options;
  options.title = "Tower";
  options.tagline = "Press the symbol of the next step up.\nAny answer from the last step wins!";
  options.camera.orthographic = false;
  options.camera.field_of_view = kCameraFieldOfView;
  options.camera.position = kCameraPosition;
  options.camera.rotation = quat_from_euler_deg({kCameraPitch, 0.0f, 0.0f});
  options.camera.background = kSkyColor;
  options.hud.name_labels = true;
  options.hud.name_label_offset = {0.0f, -175.0f};
  // Under the name cards and the Menu button: the other figure is often above the view.
  options.hud.name_label_top_inset = 240.0f;
  options.countdown_blocks_input = false;  // answers count during the countdown
  options.match_menu_placement =
      Placement::at(Anchor::TopLeft, {160.0f, 56.0f}, {Theme::screen_margin, 170.0f});
  // Reads the options, so they have to be complete by now. The two member pointers tell the shared
  // buttons which methods of this game to call.
  auto rig = party::build_game_rig<GameManagerTower, MainMenuTower, NetworkManagerTower>(
      scene, options,
      {.replay = &GameManagerTower::SendReplayRequest, .match_menu = &GameManagerTower::MainMenu});
  GameManagerTower& game = rig.game;
  game.Player_1_Prefab = Template{kPlayer1Template};
  game.Player_2_Prefab = Template{kPlayer2Template};

  auto& follow = rig.camera.game_object().add_component<CameraFollow_Tower>();
  follow.yOffset = kCameraYOffset;
  follow.FollowSpeed = kCameraFollowSpeed;

  GameObject& points = scene.create_object("PointsContainer");
  points.add_component<NetworkView>().view_id = kPointsViewId;
  auto& container = points.add_component<PointsContainer>();
  // Fills container.Points, so the container component has to exist first.
  build_tower(scene, container);

  for (int p = 0; p < 2; ++p) {
    GameObject& spawn = scene.create_object(p == 0 ? "Player_1Spawn" : "Player_2Spawn");
    // Both figures begin on step 0, player 1 at x = -1.2 and player 2 at x = 1.2.
    spawn.transform().set_position(stand_at(0, p == 0 ? -kLaneX : kLaneX));
    (p == 0 ? game.Player_1Spawn : game.Player_2Spawn) = spawn.ref();
  }

  // --- the answer buttons -----------------------------------------------------------------------
  GameObject& row = ui::panel(*rig.menus.game_play_screen, "OptionsButtonsPanel",
                              Placement::at(Anchor::Bottom, {680.0f, 170.0f}, {0.0f, -150.0f}),
                              Color{0.0f, 0.0f, 0.0f, 0.0f})
                        .game_object();
  ButtonStyle style = ButtonStyle::accent();
  style.font_size = Theme::font_title;
  for (int i = 0; i < 4; ++i) {
    // Centres fall at -255, -85, 85 and 255: buttons 150 wide with gaps of 20, spanning -330 to
    // 330 inside the 680 wide row.
    const float x = -255.0f + 170.0f * static_cast<float>(i);
    ui::button(
        row, kAnswerButtons[i], Placement::centered(150.0f, 150.0f, x, 0.0f), std::string(symbol_of(i + 1)),
        [g = game.ref<GameManagerTower>(), answer = i + 1] {
          if (g) g->CheckAnswer(answer);
        },
        style);
  }
  // Hidden until AssignPoints has given the steps their symbols, so nobody can answer before there
  // is a question. The bot takes the row's appearance as its cue.
  row.set_active(false);
  rig.menu.OptionsButtonsPanel = row.ref();

  // Only places a seat holding a factory; no bot is created here.
  party::add_bot<TowerBot>(scene);
}

// The hub's tile: the tower against its sky, its steps narrowing upwards to the gold top, a symbol
// board on each and the two figures on their way up.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Sky", Placement::centered(96, 96, 0, 0), "rounded", kSkyColor, false);
  ui::image(picture, "Ground", Placement::centered(88, 12, 0, 40), "square", kGroundColor, false);
  ui::image(picture, "Pillar", Placement::centered(22, 84, 0, -2), "square", kPillarColor, false);
  const char* symbols[] = {"W", "X", "O"};
  for (int i = 0; i < 4; ++i) {
    // Steps land at y = 34, 12, -10 and -32, with widths 80, 72, 64 and 56.
    const float y = 34.0f - 22.0f * static_cast<float>(i);  // bottom step first; y grows downwards
    const bool top = i == 3;
    ui::image(picture, "Step", Placement::centered(80.0f - 8.0f * static_cast<float>(i), 7, 0, y), "square",
              top ? kTopStepColor : kStepColors[i % 2], false);
    // The top step has no board, and symbols holds just three entries, so leaving here also keeps
    // the index in range.
    if (top) continue;
    // The board's lower edge is at y - 4, just above the slab's upper edge at y - 3.5.
    ui::image(picture, "Sign", Placement::centered(16, 14, 0, y - 11), "square", kSignColor, false);
    ui::text(picture, "Symbol", Placement::centered(16, 14, 0, y - 11), symbols[i], 12.0f, kSymbolColor);
  }
  // Centred at y = 1 and 15 tall, the figure's feet reach 8.5, the upper edge of the second step;
  // the other figure's reach 30.5, that of the bottom step.
  ui::image(picture, "Figure", Placement::centered(10, 15, -22, 34 - 22 - 11), "rounded", kPlayerColors[0],
            false);
  ui::image(picture, "Figure", Placement::centered(10, 15, 24, 34 - 11), "rounded", kPlayerColors[1], false);
}

void register_scene(SceneRegistry& registry) {
  // The painter needs only a picture object, so the hub can show the tile without building the
  // scene.
  registry.add(kBuildIndex, "Tower", build_scene, paint_thumbnail);
}

}  // namespace qb::games::tower

void qb::games::register_tower(platform::SceneRegistry& registry) {
  tower::register_scene(registry);
}
