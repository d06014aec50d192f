#include "games/helix_jump/HilexJumpPlatform.h"

#include "games/helix_jump/GameManagerHelixJump.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/fx/Flash.h"
#include "platform/fx/ShrinkAway.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/model/MeshRenderer.h"

namespace qb::games::helix_jump {

using namespace qb::platform;

namespace {
constexpr float kSplashSize = 0.75f;       // world units across, at its start
constexpr float kSplashFade = 2.6f;        // alpha lost per second
constexpr float kSplashGrow = 1.4f;        // of its first size, per second
constexpr float kPieceFlight = 0.35f;      // world units a piece stands off the ring
constexpr float kPieceDrop = 0.25f;        // ... and below it
constexpr float kPiecesLinger = 0.05f;     // seconds before they shrink
constexpr float kPiecesShrinkRate = 2.8f;  // scale lost per second
}  // namespace

void HilexJumpPlatform::on_collision_enter(const Collision& collision) {
  GameObject* ball = collision.other.get();
  Rigidbody* body = ball ? ball->get_component<Rigidbody>() : nullptr;
  if (!body) return;
  auto* game = instance<GameManagerHelixJump>();
  body->set_velocity(Vec3{0.0f});
  if (Islastplatform) {
    if (game) game->GameEnded();
    // Out of the world at once, so it touches nothing more before the destroy.
    ball->set_active(false);
    device().destroy(*ball);
    return;
  }
  // Straight up in the world, whatever the ball's own turn: the same height after every landing.
  const float force = game ? game->BallJumpForce : GameManagerHelixJump::kBallJumpForce;
  body->add_force({0.0f, force, 0.0f}, ForceMode::Impulse);
  splash(collision);
}

void HilexJumpPlatform::splash(const Collision& collision) {
  GameObject* ball = collision.other.get();
  const Vec3 at = ball->transform().position();
  GameObject& mark = scene().create_object("BounceSplash", &game_object());
  mark.transform().set_position({at.x, collision.point.y + 0.01f, at.z});
  mark.transform().set_local_scale({kSplashSize, 1.0f, kSplashSize});
  auto& r = mark.add_component<MeshRenderer>();
  r.mesh = PrimitiveMesh::Disc;
  r.lit = false;
  Color c = Color{1.0f, 1.0f, 1.0f, 1.0f};
  if (auto* ball_look = ball->get_component<MeshRenderer>()) c = ball_look->drawn_color();
  c.a = 0.85f;
  r.color = c;
  auto& flash = mark.add_component<Flash>();
  flash.fade_per_second = kSplashFade;
  flash.grow_per_second = kSplashGrow;
}

void HilexJumpPlatform::AddScore() {
  log().info("Score Added +{}", PlatformNumberl);
  if (auto* game = instance<GameManagerHelixJump>()) game->AddScoreLocal(game->own_number(), 1);
  if (!broken_) break_up();
}

void HilexJumpPlatform::break_up() {
  broken_ = true;
  for (const Ref<MeshRenderer>& r : look) {
    if (MeshRenderer* m = r.get()) m->set_enabled(false);
  }
  if (break_pieces.empty()) return;
  GameObject& debris = scene().create_object("PlatformPieces", &game_object());
  for (const Piece& p : break_pieces) {
    GameObject& piece = scene().create_object("Piece", &debris);
    piece.transform().set_local_position(p.outward * kPieceFlight + Vec3{0.0f, -kPieceDrop, 0.0f});
    auto& r = piece.add_component<MeshRenderer>();
    r.custom_mesh = p.mesh;
    if (look_material) r.set_shared_material(look_material);
  }
  auto& shrink = debris.add_component<ShrinkAway>();
  shrink.delay = kPiecesLinger;
  shrink.rate = kPiecesShrinkRate;
}

void HilexJumpPlatform::restore() {
  broken_ = false;
  for (const Ref<MeshRenderer>& r : look) {
    if (MeshRenderer* m = r.get()) m->set_enabled(true);
  }
}

}  // namespace qb::games::helix_jump
