/*
 * Builds the game's scene in code and registers it under its build index. The shared rig comes
 * first, since it supplies the camera and the menu screen used later, and its buttons are tied to
 * the match's methods. Then come the foot of the tower and the stack script, which is handed its
 * camera, base block, materials, sounds and label. The bot is added last and finds the stack by
 * itself when it decides.
 */
#include "games/stack_builder/Scene.h"

#include <string>

#include "games/stack_builder/BotStackBuilder.h"
#include "games/stack_builder/GameManagerBuider.h"
#include "games/stack_builder/MainMenuBuilder.h"
#include "games/stack_builder/NetworkManager_Builder.h"
#include "games/stack_builder/StackBehaviourScript.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::stack_builder {

using namespace qb::platform;

namespace {
constexpr int kNotes = 8;  // "note0".."note7", a rising scale
constexpr Color kFootColor = Color::rgba8(52, 62, 104);
}  // namespace

void build_scene(Scene& scene) {
  party::RigOptions options;
  options.title = "Stack builder";
  options.tagline = "Tap to drop the block.\nLine it up: what hangs over falls away!";
  options.camera.orthographic = true;
  options.camera.orthographic_size = StackBehaviourScript::kStartOrthographicSize;
  // With x and z at -1 the camera stands the square root of 2 from the tower's axis, the radius of
  // its circle after a miss.
  options.camera.position = {-1.0f, 3.0f, -1.0f};
  options.camera.rotation = quat_from_euler_deg({45.0f, 45.0f, 0.0f});
  options.camera.background = Color::rgba8(24, 30, 56);
  options.hud.score_font = Theme::font_heading;
  options.sounds.game_over = "gameover";
  auto rig = party::build_game_rig<GameManagerBuider, MainMenuBuilder, NetworkManager_Builder>(
      scene, options,
      {.play = &GameManagerBuider::StartGame_SP,
       .replay = &GameManagerBuider::Restartgame,
       .match_menu = &GameManagerBuider::MainMenu});

  // The base and the stack's blocks share this material; the see-through one below is made
  // separately, so the two can change apart.
  auto block_material = make_material(Color{1, 1, 1, 1});
  // The foot of the tower: the base block (its top face at height 1) on a wider plinth.
  GameObject& base = scene.create_object("BaseBlock");
  base.transform().set_position({0.0f, 0.5f, 0.0f});
  {
    auto& r = base.add_component<MeshRenderer>();
    r.mesh = PrimitiveMesh::Cube;
    r.set_shared_material(block_material);
    base.add_component<BoxCollider>();
  }
  GameObject& plinth = scene.create_object("Plinth");
  // A height of 8 centred on -4 reaches from -8 up to 0, exactly where the base block begins.
  plinth.transform().set_position({0.0f, -4.0f, 0.0f});
  plinth.transform().set_local_scale({1.0f, 8.0f, 1.0f});
  {
    auto& r = plinth.add_component<MeshRenderer>();
    r.mesh = PrimitiveMesh::Cube;
    r.set_shared_material(make_material(kFootColor));
  }

  GameObject& holder = scene.create_object("Stack");
  auto& audio = holder.add_component<AudioSource>();
  auto& stack = holder.add_component<StackBehaviourScript>();
  stack.theCamera = rig.camera.ref<Camera>();
  stack.baseBlock = base.ref();
  stack.blockMaterial = block_material;
  stack.transparentMaterial = make_material(Color{1, 1, 1, 1});
  stack.audioSource = audio.ref<AudioSource>();
  // Order matters: the first perfect drop in a row plays note0 and the eighth note7, after which
  // the run starts again.
  for (int i = 0; i < kNotes; ++i) stack.notes.push_back("note" + std::to_string(i));
  // Placed under the main menu screen, so it disappears with the menu when play begins.
  Text& hi = ui::text(*rig.menus.main_menu_screen, "hiScoreLabel",
                      Placement::at(Anchor::Top, {400.0f, 60.0f}, {0.0f, 120.0f}), "Hi:0",
                      Theme::font_heading, Theme::accent);
  stack.hiScoreLabel = hi.ref<Text>();

  party::add_bot<BotStackBuilder>(scene);
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Stack builder", build_scene);
}

}  // namespace qb::games::stack_builder

void qb::games::register_stack_builder(platform::SceneRegistry& registry) {
  stack_builder::register_scene(registry);
}
