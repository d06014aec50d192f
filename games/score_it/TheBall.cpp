/*
 * Turns the player's drag into shots and keeps the next ball coming. A start call spawns the first
 * ball; update follows the pointer while a tapped ball waits and the match is Playing, and Fire
 * launches that ball, lets go of it and starts the Spawn routine for the next. Ball is the state
 * they share: it is empty from a shot until that spawn is done, which leaves update idle in
 * between.
 */
#include "games/score_it/TheBall.h"

#include <cmath>

#include "games/score_it/Ball.h"
#include "games/score_it/ScoreitGameManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "shell/SoundManager.h"

namespace qb::games::score_it {

namespace {
// Cosine and sine of 80 degrees; the next constant is its mirror image at 100.
constexpr Vec2 kDirectionAt80{0.17364818f, 0.9848077f};
constexpr Vec2 kDirectionAt100{-0.17364818f, 0.9848077f};

Vec2 xy(Vec3 v) { return {v.x, v.y}; }
}  // namespace

void TheBall::awake() { register_instance(this); }

void TheBall::start() {
  if (auto* c = platform::Camera::main(device())) camera = c->ref<platform::Camera>();
}

Vec2 TheBall::clamp_direction(Vec2 drag_direction) {
  // atan2 gives -180 to 180 degrees, so a drag straight down, at -90, counts as below the minimum
  // and goes out at 80, while one straight left, at 180, goes out at 100.
  const float angle = std::atan2(drag_direction.y, drag_direction.x) * kRadToDeg;
  if (angle > kMaxAngle) return kDirectionAt100;
  if (angle < kMinAngle) return kDirectionAt80;
  return drag_direction;
}

Vec2 TheBall::ball_position() const {
  auto* b = Ball.get();
  return b ? xy(b->transform().position()) : Vec2{0.0f};
}

void TheBall::update() {
  auto* b = Ball.get();
  if (!b) return;
  auto* ball = b->get_component<score_it::Ball>();
  auto* game = instance<ScoreitGameManager>();
  if (!ball || !ball->touchTheBall || !game || game->State != GameState::Playing) return;
  auto* input = device().subsystem<platform::Input>();
  if (!input) return;

  // A press that lands on a button is the button's, not the start of a drag.
  if (input->pointer_down() && !input->pointer_over_ui()) {
    isDragging = true;
    distance = 0.0f;  // a press and release in one frame is no drag, whatever the last ball did
  }
  if (input->pointer_up()) {
    if (!isDragging) return;
    isDragging = false;
    if (distance > allowFireDistance) {
      Fire();
      return;
    }
  }
  if (isDragging) {
    const Vec2 screen = input->pointer_position();
    if (auto* cam = camera.get()) pos2 = xy(cam->screen_to_world_point({screen.x, screen.y, 0.0f}));
    // With the default scale of 1.5 and limit of 2, a drag fires once the pointer is more than
    // about 1.33 units from the ball: 1.4 gives 2.1.
    distance = glm::length(ball_position() - pos2) * mulDistaceDrag;
    if (distance > allowFireDistance) {
      isDragging = false;
      Fire();
    }
  }
}

void TheBall::Fire() {
  auto* b = Ball.get();
  if (!b) return;
  // Fire is reached only with distance above allowFireDistance, so under its positive default the
  // vector has a length to divide by.
  direction = clamp_direction(glm::normalize(pos2 - ball_position()));
  shell::SoundManager::PlaySfx(device(), fireSound, fireSoundVolume);
  if (auto* rb = rigBall.get()) {
    rb->body_type = platform::RigidbodyType2D::Dynamic;
    rb->add_force(direction * force, platform::ForceMode2D::Force);
  }
  if (auto* ball = b->get_component<score_it::Ball>()) ball->Fire();
  if (auto* h = hint.get()) h->set_active(false);
  if (auto* rb = rigBall.get()) rb->add_torque(direction.x > 0.0f ? -kShotTorque : kShotTorque);

  // Cleared before the next spawn, so the ball in flight can't be dragged or fired again.
  Ball.reset();
  rigBall.reset();
  Vec3 at = transform().position();
  if (!SpawnPoint.empty()) {
    const auto i = static_cast<size_t>(device().random().range(0, static_cast<int>(SpawnPoint.size())));
    if (auto* p = SpawnPoint[i].get()) at = p->transform().position();
  }
  start_routine("Spawn", Spawn(kNextBallDelay, at));
}

platform::Routine TheBall::Spawn(float delay, Vec3 position) {
  if (delay > 0.0f) co_await platform::wait_seconds(delay);
  platform::GameObject* copy = device().instantiate(theBall, position);
  if (!copy) co_return;
  // Ball has to be set first, because ChangeBallSprite reads it.
  Ball = copy->ref();
  ChangeBallSprite();
  if (auto* rb = copy->get_component<platform::Rigidbody2D>()) rigBall = rb->ref<platform::Rigidbody2D>();
}

void TheBall::SpawnSPBall() { start_routine("Spawn", Spawn(0.0f, transform().position())); }
void TheBall::SpawnMPBall() { start_routine("Spawn", Spawn(0.0f, transform().position())); }

// First balls and later ones all run under this routine name; a ball already made is left in
// place.
void TheBall::StopSpawning() { stop_routine("Spawn"); }

void TheBall::ChangeBallSprite() {
  if (BallSprite.empty()) return;
  if (auto* b = Ball.get()) {
    if (auto* ball = b->get_component<score_it::Ball>()) ball->ChangeSprite(BallSprite);
  }
}

void TheBall::Reset() {
  if (auto* b = Ball.get()) b->transform().set_position(transform().position());
}

}  // namespace qb::games::score_it
