/*
 * Runs one player's tower from the start menu through play to the circling camera after a miss,
 * with the state string choosing what a frame does. During play a frame either swings the moving
 * block or, on a press, drops it: the footprints of the top and moving blocks go to
 * StackRule::drop, and its answer becomes the new top block, a falling piece, a halo and a note.
 * The new top block is then the pattern for the next moving block, so topBlock must be set before
 * NewMovingBlock runs. StartGame resets the counters and camera and builds the first two blocks
 * before it sets PLAYING.
 */
#include "games/stack_builder/StackBehaviourScript.h"

#include <cmath>

#include "games/stack_builder/GameManagerBuider.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/fx/Flash.h"
#include "platform/input/Input.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UiRefs.h"
#include "platform/ui/UiSystem.h"

namespace qb::games::stack_builder {

using platform::Color;
using platform::GameObject;
using platform::MeshRenderer;
using platform::Vec3;

namespace {
// halos() finds halos by this name, so it must stay the name they are created with.
constexpr const char* kHaloName = "PerfectHalo";
constexpr float kHaloScale = 1.1f;

// The rule works on the ground plane, so y is left out. Size is read from the local scale, which
// equals the real size only while the block's parent adds no scale of its own.
Footprint footprint(const GameObject& block) {
  const Vec3 p = block.transform().position();
  const Vec3 s = block.transform().local_scale();
  return {p.x, p.z, s.x, s.z};
}
}  // namespace

void StackBehaviourScript::awake() {
  register_instance(this);
}

void StackBehaviourScript::start() {
  InitGame();
}

// Leaves the game in START_MENU, a state for which update() does nothing until StartGame is
// called.
void StackBehaviourScript::InitGame() {
  state = START_MENU;
  if (GameObject* base = baseBlock.get()) {
    if (auto* r = base->get_component<MeshRenderer>()) r->color = StackPalette::colour(0);
  }
  updateHiScoreLabel();
  // Emptied first so that a second call does not append the palette twice.
  blockColours.clear();
  for (int i = 0; i < TOTAL_COLOURS; ++i) blockColours.push_back(StackPalette::colour(i));
}

void StackBehaviourScript::updateHiScoreLabel() {
  // The best score of this game alone, kept by the game manager under its own key.
  int best = 0;
  // Without a game manager the label shows 0.
  if (auto* game = instance<GameManagerBuider>()) best = game->best_score();
  platform::set_text(hiScoreLabel, "Hi:" + std::to_string(best));
}

void StackBehaviourScript::update() {
  const float dt = device().time().delta_time;
  if (state == PLAYING) {
    playingUpdate(dt);
  } else if (state == GAME_OVER) {
    gameOverUpdate(dt);
  }
}

void StackBehaviourScript::StartGame() {
  blockCount = 0;
  perfectCount = 0;
  tileSpeed = TILE_START_SPEED;
  cameraStartPoint = {-1.0f, 3.0f, -1.0f};
  cameraStartRotation = platform::quat_from_euler_deg({45.0f, 45.0f, 0.0f});
  if (platform::Camera* cam = theCamera.get()) {
    cam->orthographic_size = kStartOrthographicSize;
    cam->transform().set_position(cameraStartPoint);
    cam->transform().set_rotation(cameraStartRotation);
  }
  // Without a base no block is built and state keeps its value, though the counters and the camera
  // are already reset.
  GameObject* base = baseBlock.get();
  if (!base) return;
  // The previous game's tower, its pieces, its moving block and every halo were made during its
  // match: the match's end (the game manager's begin_match) has destroyed them.
  currentColourIndex = 6;
  // The index after 6 wraps to 0, so the first block is full red, like the base.
  NextColour();
  // The block is 0.25 high, so a centre at y 1.125 puts its underside at 1.0 and its top at 1.25.
  GameObject& first = NewTopBlock(1.0f, BLOCK_HEIGHT, 1.0f, 0.0f, 1.125f, 0.0f);
  if (auto* r = first.get_component<MeshRenderer>()) r->color = currentColour;
  topBlock = first.ref();
  // NewMovingBlock flips this flag, so the first block swings along z and the second along x.
  movingBlockXDir = true;
  movingBlock = {};
  // Copies its size and position from topBlock, which therefore has to be set by now.
  NewMovingBlock();
  state = PLAYING;
  if (auto* label = hiScoreLabel.get()) label->game_object().set_active(false);
}

// A frame that drops a block does not also swing one: the replacement starts moving in the next
// frame.
void StackBehaviourScript::playingUpdate(float dt) {
  if (dropped_this_frame()) {
    if (AddCube()) {
      ++blockCount;
      if (auto* game = instance<GameManagerBuider>()) game->PlacedBlock();
      // Each placed block speeds up the swing slightly: after 10 blocks it is 1.5 + 10 * 0.01 =
      // 1.6.
      tileSpeed += TILE_SPEED_INCREASE;
    } else {
      gameOver();
    }
    // The sine restarts at 0, so the next block begins its swing from the middle.
    tileTransition = 0.0f;
  } else if (GameObject* m = movingBlock.get()) {
    // The phase is in radians: at the starting speed of 1.5 a full swing takes 2 * pi / 1.5, about
    // 4.2 seconds. The block moves between -1.5 and 1.5 around the world's origin, not around the
    // top block, while the other axis keeps the top block's centre.
    tileTransition += dt * tileSpeed;
    Vec3 p = m->transform().position();
    (movingBlockXDir ? p.x : p.z) = BLOCK_BOUNDS * std::sin(tileTransition);
    m->transform().set_position(p);
  }
}

// any_key_down is the gate for keys and pointer alike; pointer_down then tells a tap, which still
// has to miss the buttons, from a key, which drops at once.
bool StackBehaviourScript::dropped_this_frame() const {
  auto* input = device().subsystem<platform::Input>();
  if (!input || !input->any_key_down()) return false;
  if (!input->pointer_down()) return true;  // a key
  // A tap drops the block wherever it lands, except on a button: the match's Menu button must
  // still work when the drop it would make ends the game and the results cover it.
  auto* ui = device().subsystem<platform::UiSystem>();
  // Without a UI system there is no button to hit, so the tap counts as a drop.
  return !ui || !ui->selectable_at(input->pointer_position());
}

// The zoom from 3 to 10 at 0.5 per second takes 14 seconds and may pass 10 by part of one frame's
// step. The circling goes on after that, one turn in 360 / 25 = 14.4 seconds, until the state
// changes.
void StackBehaviourScript::gameOverUpdate(float dt) {
  platform::Camera* cam = theCamera.get();
  if (!cam) return;
  if (cam->orthographic_size < kZoomedOutSize) cam->orthographic_size += kZoomPerSecond * dt;
  cam->transform().rotate_around({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, kCircleDegreesPerSecond * dt);
}

// Returns false for a miss and also when either block is gone; the caller ends the game in both
// cases. On a miss the moving block is left in place, because gameOver() makes it fall.
bool StackBehaviourScript::AddCube() {
  GameObject* top = topBlock.get();
  GameObject* moving = movingBlock.get();
  if (!top || !moving) return false;
  const bool along_x = movingBlockXDir;
  const Drop d = StackRule::drop(footprint(*top), footprint(*moving), along_x, perfectCount);
  // The note is that of the run before a bonus restarts it: the eighth drop plays the eighth note.
  perfectCount = d.bonus ? PERFECT_BONUS : d.perfect_count;
  // Both calls depend on this moment: the note reads the temporary perfectCount, and the halo
  // reads topBlock while it is still the block that was landed on. With a run of 7 before the
  // drop, the count here is 8, which selects note index 7.
  if (d.perfect) {
    PlayNextNote();
    NewPerfectHalo();
  }
  // Now the real run is stored, which is 0 after a bonus or an imperfect drop.
  perfectCount = d.perfect_count;
  if (!d.placed) return false;
  const float y = moving->transform().position().y;
  // The piece takes currentColour, which still is the moving block's colour here; NewMovingBlock
  // below fades it.
  if (d.cut) NewBrokenBlock(d.piece.x, y, d.piece.z, d.piece.width, BLOCK_HEIGHT, d.piece.depth);
  GameObject& block = NewTopBlock(d.block.width, BLOCK_HEIGHT, d.block.depth, d.block.x, y, d.block.z);
  if (auto* r = block.get_component<MeshRenderer>()) {
    if (auto* mr = moving->get_component<MeshRenderer>()) r->color = mr->color;
  }
  topBlock = block.ref();
  // The moving block's height and colour have been copied by now; the reference must not be used
  // after this.
  device().destroy_immediate(*moving);
  movingBlock = {};
  // The camera climbs one block height per placed block, so the top of the tower keeps its place
  // in the view.
  if (platform::Camera* cam = theCamera.get()) cam->transform().translate({0.0f, BLOCK_HEIGHT, 0.0f}, true);
  NewMovingBlock();
  return true;
}

// The scene owns the object and the caller gets a reference. The cube has a collider but no
// Rigidbody, so it stays put until a caller adds one.
GameObject& StackBehaviourScript::cube(const std::string& name, Vec3 size, Vec3 at, Color colour) {
  GameObject& o = scene().create_object(name);
  o.transform().set_local_scale(size);
  o.transform().set_position(at);
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = platform::PrimitiveMesh::Cube;
  r.set_shared_material(blockMaterial);
  r.color = colour;
  o.add_component<platform::BoxCollider>();
  return o;
}

GameObject& StackBehaviourScript::NewTopBlock(float xWidth, float yWidth, float zWidth, float xPos,
                                              float yPos, float zPos) {
  GameObject& o = cube("TopBlock:" + std::to_string(blockCount), {xWidth, yWidth, zWidth}, {xPos, yPos, zPos},
                       currentColour);
  if (GameObject* base = baseBlock.get()) o.transform().set_parent(&base->transform(), true);
  return o;
}

// Puts a block of the top block's size one height above it, so every cut carries over to the
// blocks that follow.
void StackBehaviourScript::NewMovingBlock() {
  GameObject* top = topBlock.get();
  if (!top) return;
  const Vec3 s = top->transform().local_scale();
  const Vec3 p = top->transform().position();
  // Fading comes before the cube is made, so the block gets the new shade. The index changes too
  // when the fade moves on to the next palette colour.
  StackPalette::fade(currentColour, currentColourIndex);
  GameObject& o =
      cube("MovingBlock", {s.x, BLOCK_HEIGHT, s.z}, {p.x, p.y + BLOCK_HEIGHT, p.z}, currentColour);
  movingBlock = o.ref();
  // Flipped once per block, so the swing alternates between x and z.
  movingBlockXDir = !movingBlockXDir;
}

void StackBehaviourScript::NewBrokenBlock(float xPos, float yPos, float zPos, float xScale, float yScale,
                                          float zScale) {
  GameObject& o = cube("BrokenBlock", {xScale, yScale, zScale}, {xPos, yPos, zPos}, currentColour);
  auto& body = o.add_component<platform::Rigidbody>();
  body.mass = kFallingMass;
  body.use_gravity = true;
  if (GameObject* base = baseBlock.get()) o.transform().set_parent(&base->transform(), true);
  device().destroy(o, kFallingLifetime);
}

void StackBehaviourScript::NewPerfectHalo() {
  GameObject* top = topBlock.get();
  if (!top) return;
  const Vec3 s = top->transform().local_scale();
  const Vec3 p = top->transform().position();
  GameObject& o = scene().create_object(kHaloName);
  // The quad is flat in x and y and is turned by 90 degrees about x below, so its second scale
  // component covers the block's depth. A block 0.6 wide gets a halo 0.66 wide, leaving a rim of
  // 0.03 on each side.
  o.transform().set_local_scale({kHaloScale * s.x, kHaloScale * s.z, 1.0f});
  // Half a height above the centre is the block's upper face, the seam on which the new block
  // lands.
  o.transform().set_position({p.x, p.y + BLOCK_HEIGHT / 2.0f, p.z});
  o.transform().set_rotation(platform::quat_from_euler_deg({90.0f, 0.0f, 0.0f}));
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = platform::PrimitiveMesh::Quad;
  r.set_shared_material(transparentMaterial);
  r.color = perfectHaloColor;
  r.lit = false;
  r.double_sided = true;
  // Each halo fades out on its own, also when a newer one replaces it or the game ends.
  auto& flash = o.add_component<platform::Flash>();
  flash.fade_per_second = 1.0f;
  flash.destroy_below = 0.1f;
}

// The pointers do not own the halos and are good only until a halo destroys itself. The name check
// leaves out other objects that carry a Flash.
std::vector<GameObject*> StackBehaviourScript::halos() const {
  std::vector<GameObject*> found;
  for (platform::Flash* f : scene().find_components<platform::Flash>(true)) {
    if (f->game_object().name() == kHaloName) found.push_back(&f->game_object());
  }
  return found;
}

void StackBehaviourScript::NextColour() {
  currentColourIndex = StackPalette::next(currentColourIndex);
  currentColour = StackPalette::colour(currentColourIndex);
}

// The run picks the note and wraps around the list: with 5 notes, the sixth perfect drop in a row
// plays the first note again. The check for an empty list also keeps the modulo from dividing by
// zero.
void StackBehaviourScript::PlayNextNote() {
  if (notes.empty()) return;
  const int i = perfectCount - 1;
  if (i < 0) return;
  if (auto* a = audioSource.get()) a->play_one_shot(notes[static_cast<size_t>(i) % notes.size()]);
}

// The state changes first, so whatever the game manager does in PlayerFinishedGame already finds
// the game over, and later frames take no more drops.
void StackBehaviourScript::gameOver() {
  state = GAME_OVER;
  // The missed block turns into a falling body where it hangs and is removed after 4 seconds.
  if (GameObject* m = movingBlock.get()) {
    auto& body = m->add_component<platform::Rigidbody>();
    body.mass = kFallingMass;
    body.use_gravity = true;
    device().destroy(*m, kFallingLifetime);
  }
  if (auto* game = instance<GameManagerBuider>()) game->PlayerFinishedGame();
}

}  // namespace qb::games::stack_builder
