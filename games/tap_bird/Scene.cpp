/*
 * Puts the Tap bird scene together in code and enters it in the scene registry. build_scene first
 * has the shared rig made from its options, then adds the game's templates, sounds, course, camera
 * layers and jump button to the objects the rig returned or to the scene itself. No bird or ring
 * is created here: recipes are registered under names, and the game later instantiates a bird by
 * the same name. The constants lean on each other, so a new ring, ground or camera value has to be
 * checked against its neighbours.
 */
#include "games/tap_bird/Scene.h"

#include <string>

#include "games/tap_bird/CameraFollow_TapBird.h"
#include "games/tap_bird/JumpButton.h"
#include "games/tap_bird/MainMenuTapBird.h"
#include "games/tap_bird/NetworkManagerTap_Bird.h"
#include "games/tap_bird/Ring_TapBird.h"
#include "games/tap_bird/RingsGenerator_TapBird.h"
#include "games/tap_bird/TapBirdBot.h"
#include "games/tap_bird/TapBirdGameplay.h"
#include "games/tap_bird/Tapbird_Player.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiBuilder.h"
#include "shell/Soundmanager.h"

namespace qb::games::tap_bird {

using namespace qb::platform;

namespace {
// Editor-set values of this scene. World units: the landscape camera shows 12.8 x 7.2 units (100
// screen reference units to the unit); y 0 is the middle of the screen, the score cards cover the
// top 1.5 units and the ground the bottom 1.2.
constexpr float kCameraHalfHeight = 3.6f;
// The camera's lower edge is at -3.6, and a ground 1.2 deep ends exactly there: -2.4 - 1.2 = -3.6.
// TapBirdBot holds its own copy of this height in ground_y, which has to change with it.
constexpr float kGroundTop = -2.4f;
constexpr float kGroundDepth = 1.2f;
constexpr float kSkyTop = 1.9f;  // just under the score cards: a flap rises no higher
constexpr Vec3 kPlayer1Spawn{0.0f, 0.8f, 0.0f};
constexpr Vec3 kPlayer2Spawn{0.0f, 0.1f, 0.0f};
constexpr float kJumpForce = 165.0f;       // N over one 0.02 s step: 3.3 units/s up for the 1 kg bird
// TapBirdBot predicts the fall with its own gravity of 5.9, so a new scale here needs a new value
// there.
constexpr float kBirdGravityScale = 0.6f;  // a floaty fall (5.9 units/s^2): a flap lifts about 0.9
constexpr float kMoveForwordSpeed = 2.5f;  // units per second
constexpr float kBirdRadius = 0.22f;
constexpr int kNumberofRings = 10;
constexpr float kXSpaceing = 3.0f;  // rings 4 units apart
constexpr float kRingStepMin = -1.0f;
constexpr float kRingStepMax = 1.0f;
constexpr Vec3 kStartingPosition{0.0f, 0.2f, 0.0f};
// With its centre in this range a hoop 1.5 high stays in the free band: -1.2 - 0.75 = -1.95 is
// above the ground's top at -2.4, and 1.3 + 0.75 = 2.05 is below the score cards, which begin at
// 2.1.
constexpr float kLowestRingY = -1.2f;
constexpr float kHighestRingY = 1.3f;
constexpr Vec2 kRingSize{0.7f, 1.5f};
constexpr Vec2 kRingOpening{0.24f, 1.15f};  // the trigger inside the hoop
constexpr float kFinishAfterLastRing = 4.0f;
constexpr float kSkyMatSpeed = 0.00002f;
constexpr float kGroundMatSpeed = 0.0001f;
// A fixed number, so that the generator carries the same view id on both devices, which run the
// same build code.
constexpr int kGeneratorViewId = 3;

constexpr Color kSky = Color::rgba8(96, 170, 230);
constexpr Color kSoil = Color::rgba8(120, 84, 52);
constexpr Color kGrass = Color::rgba8(72, 178, 86);
constexpr Color kRing = Color::rgba8(255, 196, 61);
constexpr Color kBeak = Color::rgba8(255, 140, 50);

// Each name serves twice, to register a recipe and to fill a Template. Online the name itself goes
// to the network service, so both devices must have registered it.
constexpr const char* kBirdSP = "Tapbird_SP";
constexpr const char* kBirdP1 = "Tapbird_MP_p1";
constexpr const char* kBirdP2 = "Tapbird_MP_p2";
constexpr const char* kRingSP = "Ring_TapBird_SP";
constexpr const char* kRingMP = "Ring_TapBird_MP";

// Returns the renderer so that a caller can go on with it, as the sky and the grass do to set a
// shared material. A higher order is drawn in front: sky -10, ground 1, finish 2, rings 3, bird 5
// to 7.
SpriteRenderer& sprite(GameObject& o, const char* picture, Color colour, Vec2 size, int order) {
  auto& s = o.add_component<SpriteRenderer>();
  s.sprite = picture;
  s.color = colour;
  s.size = size;
  s.sorting_order = order;
  return s;
}

// The position is relative to the parent, so the parts of a bird move with its root and the sky
// moves with the camera.
GameObject& child(GameObject& parent, const char* name, Vec3 at) {
  GameObject& o = parent.scene().create_object(name, &parent);
  o.transform().set_local_position(at);
  return o;
}

// A round bird with an eye, a beak and a wing that beats on the animator's "Flap".
void build_bird(GameObject& root, Color colour, bool networked) {
  if (networked) root.add_component<NetworkView>().sync_transform = true;
  auto& body = root.add_component<Rigidbody2D>();
  // Gravity does not pull a kinematic body, so a new bird hangs at its spawn point during the
  // countdown instead of dropping to the ground.
  body.body_type = RigidbodyType2D::Kinematic;
  body.mass = 1.0f;
  body.gravity_scale = kBirdGravityScale;
  body.freeze_rotation = true;
  body.continuous = true;
  auto& shape = root.add_component<CircleCollider2D>();
  shape.radius = kBirdRadius;
  shape.is_trigger = true;  // birds pass through each other; rings, ground and finish are triggers

  // The visible parts sit under a child of their own, so they can be turned or scaled without
  // changing the collider on the root.
  GameObject& picture = child(root, "Picture", {0.0f, 0.0f, 0.0f});
  sprite(picture, "circle", colour, {0.5f, 0.46f}, 5);
  sprite(child(picture, "Eye", {0.1f, 0.08f, 0.0f}), "circle", Color{1, 1, 1, 1}, {0.15f, 0.15f}, 6);
  sprite(child(picture, "Pupil", {0.13f, 0.08f, 0.0f}), "circle", Theme::background, {0.07f, 0.07f}, 7);
  sprite(child(picture, "Beak", {0.27f, -0.02f, 0.0f}), "arrow_right", kBeak, {0.16f, 0.14f}, 6);
  GameObject& wing = child(picture, "Wing", {-0.06f, -0.03f, 0.0f});
  sprite(wing, "circle", Color{1, 1, 1, 0.85f}, {0.26f, 0.16f}, 6);

  auto& anim = root.add_component<Animator>();
  anim.target = wing.ref();
  // One "Flap" runs a beat of 0.24 s: FlapDown mirrors the wing to y scale -1 in 0.1 s, FlapUp
  // brings it back to 1 in 0.14 s, and Glide then waits for the next trigger. Only the wing is the
  // target, so the body keeps its shape.
  anim.add_trigger("Flap");
  anim.add_state({.name = "Glide"});
  anim.add_state(
      {.name = "FlapDown", .duration = 0.1f, .next = "FlapUp", .scale_to = Vec3{1.0f, -1.0f, 1.0f}});
  anim.add_state({.name = "FlapUp", .duration = 0.14f, .next = "Glide", .scale_to = Vec3{1.0f, 1.0f, 1.0f}});
  // Starting from any state lets a tap during FlapUp begin a new beat at once, without waiting for
  // Glide.
  anim.add_transition({.from = std::string(Animator::kAnyState), .to = "FlapDown", .conditions = {{"Flap"}}});

  auto& bird = root.add_component<Tapbird_Player>();
  bird.JumpForce = kJumpForce;
  bird.MoveForwordSpeed = kMoveForwordSpeed;
  bird.Picture = picture.ref();
  bird.CeilingY = kSkyTop;
}

// The same hoop serves alone and online; only the online one gets a view. The collider is the
// narrow opening, not the drawn ring, so brushing past the picture's outer edge is no contact with
// it.
void build_ring(GameObject& root, bool networked) {
  if (networked) root.add_component<NetworkView>();
  sprite(root, "ring", kRing, kRingSize, 3);
  auto& opening = root.add_component<BoxCollider2D>();
  opening.size = kRingOpening;
  opening.is_trigger = true;
  root.add_component<Ring_TapBird>();
}

// Makes an invisible box that reports contact but stops nothing. The position is the box's centre,
// so callers that know an edge add half the size, and the tag tells one box from another.
GameObject& trigger_box(Scene& scene, const char* name, const char* tag, Vec2 at, Vec2 size) {
  GameObject& o = scene.create_object(name);
  o.set_tag(tag);
  o.transform().set_position({at.x, at.y, 0.0f});
  auto& box = o.add_component<BoxCollider2D>();
  box.size = size;
  box.is_trigger = true;
  return o;
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  device.set_orientation(Orientation::Landscape);  // the shared menus take their landscape layouts
  party::RigOptions options;
  options.title = "Tap bird";
  options.tagline = "Tap to flap through the rings.\nFive rings or more win!";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.camera.background = kSky;
  options.hud.score_names[0] = "Player_1_ScoreText";
  options.hud.score_names[1] = "Player_2_ScoreText";
  options.hud.name_labels = true;
  options.hud.name_label_size = {220.0f, 46.0f};
  options.hud.name_label_offset = {0.0f, -62.0f};
  options.leave_label = "Menu";
  // The options have to be complete before this call, which reads them. Leaving from the results
  // and from the match both lead to MainMenu, because that method itself tells a flight alone from
  // an online one.
  auto rig = party::build_game_rig<TapBirdGameplay, MainMenuTapBird, NetworkManagerTap_Bird>(
      scene, options,
      {.play = &TapBirdGameplay::Inite_SP,
       .replay = &TapBirdGameplay::Replay,
       .leave = &TapBirdGameplay::MainMenu,
       .match_menu = &TapBirdGameplay::MainMenu});
  TapBirdGameplay& game = rig.game;
  rig.menu.game_play = game.ref<TapBirdGameplay>();
  rig.party.Gameplay = game.ref<TapBirdGameplay>();
  party::add_bot<TapBirdBot>(scene);

  game.Bird_SP = Template{kBirdSP};
  game.Bird_MP_p1 = Template{kBirdP1};
  game.Bird_MP_p2 = Template{kBirdP2};
  game.Player_1_SparnPoint = kPlayer1Spawn;
  game.Player_2_SparnPoint = kPlayer2Spawn;
  // The colour belongs to the template and not to the device, so player one's bird has the same
  // colour on both screens. The flag adds the network view to the two online birds only.
  device.templates().add(kBirdSP, [](GameObject& r) { build_bird(r, Theme::accent, false); });
  device.templates().add(kBirdP1, [](GameObject& r) { build_bird(r, Theme::player_one, true); });
  device.templates().add(kBirdP2, [](GameObject& r) { build_bird(r, Theme::player_two, true); });
  device.templates().add(kRingSP, [](GameObject& r) { build_ring(r, false); });
  device.templates().add(kRingMP, [](GameObject& r) { build_ring(r, true); });

  // --- sounds: the flap and the ring ---------------------------------------------------------------
  shell::Soundmanager& sounds = rig.sound_manager;
  // The source is added to the sound manager's own object, and the manager keeps a reference to
  // it.
  sounds.SFX_AC = sounds.game_object().add_component<AudioSource>().ref<AudioSource>();
  sounds.BirdJump = "flap";
  sounds.Ring_Collect_Sound = "ring";

  // --- the course ----------------------------------------------------------------------------------
  GameObject& generator_object = scene.create_object("RingsGenerator");
  generator_object.add_component<NetworkView>().view_id = kGeneratorViewId;
  auto& rings = generator_object.add_component<RingsGenerator_TapBird>();
  rings.NumberofRings = kNumberofRings;
  rings.X_Spaceing = kXSpaceing;
  rings.Pisitioning_Ymin = kRingStepMin;
  rings.Pisitioning_Ymax = kRingStepMax;
  rings.RingPrefab_SP = Template{kRingSP};
  rings.RingPrefab_MP = Template{kRingMP};
  rings.StartingPosition = kStartingPosition;
  rings.LowestRingY = kLowestRingY;
  rings.HighestRingY = kHighestRingY;

  // The extra 1.0 makes the step between rings 4 units, the distance given at kXSpaceing. With 10
  // rings the finish is at 0 + 10 * 4 + 4 = 44. A change of the step in the generator must be
  // repeated here, or the finish line moves into the course or far behind it.
  const float finish_x =
      kStartingPosition.x + static_cast<float>(kNumberofRings) * (kXSpaceing + 1.0f) + kFinishAfterLastRing;
  constexpr float kGroundFrom = -60.0f;  // far enough back for any number of respawns
  // The ground runs from -60 to 20 units past the finish: 44 + 20 + 60 = 124 units long, with its
  // centre at -60 + 62 = 2.
  const float ground_length = finish_x + 20.0f - kGroundFrom;
  trigger_box(scene, "Ground", "Ground",
              {kGroundFrom + 0.5f * ground_length, kGroundTop - 0.5f * kGroundDepth},
              {ground_length, kGroundDepth});
  // The trigger is 10 units high, from -5 to 5, which is more than the 7.2 units in view, so a
  // bird cannot pass over or under it.
  GameObject& finish = trigger_box(scene, "FinishLine", "FinishLineTapBird", {finish_x, 0.0f}, {0.3f, 10.0f});
  // The pole is drawn from the ground's top to the flying ceiling: -0.25 - 2.15 = -2.4 and -0.25 +
  // 2.15 = 1.9. It has no collider; the tall box does the detecting.
  sprite(child(finish, "Pole", {0.0f, -0.25f, 0.0f}), "square", Color{1, 1, 1, 1}, {0.12f, 4.3f}, 2);
  // Four rows of two squares make the chequered flag. Even rows put the dark square at x 0.26 and
  // the white one at 0.46, odd rows swap them; the rows go down from 1.75 to 1.0.
  for (int i = 0; i < 4; ++i) {
    const float y = 1.75f - 0.25f * static_cast<float>(i);
    sprite(
        child(finish, ("Check_" + std::to_string(i)).c_str(), {0.26f + (i % 2 == 0 ? 0.0f : 0.2f), y, 0.0f}),
        "square", Theme::background, {0.2f, 0.25f}, 2);
    sprite(
        child(finish, ("Flag_" + std::to_string(i)).c_str(), {0.26f + (i % 2 == 0 ? 0.2f : 0.0f), y, 0.0f}),
        "square", Color{1, 1, 1, 1}, {0.2f, 0.25f}, 2);
  }

  // --- the camera: follows the bird's x, scrolls the sky and the ground ------------------------------
  GameObject& camera = rig.camera.game_object();
  auto& follow = camera.add_component<CameraFollow_TapBird>();
  // The follower and the sprite below hold the same material, so a change the follower makes to it
  // shows on the sprite. A copy for either would break that link.
  follow.SkyMat = make_material(Color{1, 1, 1, 0.14f}, "circle");
  follow.SkyMat->texture_scale = {6.0f, 5.0f};
  follow.GroundMat = make_material(kGrass, "triangle");
  follow.GroundMat->texture_scale = {40.0f, 1.0f};
  follow.SkyMatSpeed = kSkyMatSpeed;
  follow.GroundMatSpeed = kGroundMatSpeed;
  // The width for a 16:9 screen: 2 * 3.6 * 16 / 9 = 12.8 units. The layers are children of the
  // camera, so one screen's width is enough for the whole course.
  const float view_width = 2.0f * kCameraHalfHeight * 16.0f / 9.0f;
  constexpr float kDepth = 10.0f;  // the camera sits at z = -10; the world plays at z = 0
  auto& sky = sprite(child(camera, "Sky", {0.0f, 0.0f, kDepth}), "", Color{1, 1, 1, 1},
                     {view_width, 2.0f * kCameraHalfHeight}, -10);
  sky.set_shared_material(follow.SkyMat);
  sprite(child(camera, "Soil", {0.0f, kGroundTop - 0.5f * kGroundDepth, kDepth}), "", kSoil,
         {view_width, kGroundDepth}, 1);
  // The strip is centred 0.1 below the ground's top and is 0.3 high, so it reaches from -2.65 to
  // -2.35 and covers the soil's upper edge.
  auto& grass = sprite(child(camera, "GroundStrip", {0.0f, kGroundTop - 0.1f, kDepth}), "", Color{1, 1, 1, 1},
                       {view_width, 0.3f}, 1);
  grass.set_shared_material(follow.GroundMat);

  // --- the jump button -----------------------------------------------------------------------------
  GameObject& screen = *rig.menus.game_play_screen;
  TouchButton& flap = ui::touch_button(
      screen, "JumpButton",
      Placement::at(Anchor::BottomRight, {180.0f, 180.0f}, {-Theme::screen_margin, -40.0f}), "FLAP");
  auto& jump = flap.game_object().add_component<JumpButton>();
  jump.JumpFrequescy = 0.5f;
  game.jumpButton = jump.ref<JumpButton>();
  // The listener keeps a Ref, not a pointer, so a press after the component has gone finds null
  // and does nothing.
  flap.on_pressed.add_listener([j = jump.ref<JumpButton>()] {
    if (auto* b = j.get()) b->Jump();
  });
  ui::text(screen, "FlapHint", Placement::at(Anchor::Bottom, {520.0f, 44.0f}, {0.0f, -40.0f}),
           "Tap FLAP or press Space", Theme::font_caption, Theme::text);
}

// The hub's tile: a bird flying into a ring.
void paint_thumbnail(GameObject& picture) {
  ui::image(picture, "Ring", Placement::centered(36, 72, 26, 0), "ring", kRing);
  ui::image(picture, "Bird", Placement::centered(44, 40, -20, 6), "circle", Theme::accent);
  ui::image(picture, "Eye", Placement::centered(12, 12, -10, 0), "circle", Color{1, 1, 1, 1});
  ui::image(picture, "Beak", Placement::centered(14, 12, 6, 8), "arrow_right", kBeak);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Tap bird", build_scene, paint_thumbnail);
}

}  // namespace qb::games::tap_bird

// Lets the app register the game by a name in qb::games, without reaching into the game's own
// namespace.
void qb::games::register_tap_bird(platform::SceneRegistry& registry) {
  tap_bird::register_scene(registry);
}
