#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class Camera;
class GameObject;
class Rigidbody2D;
}  // namespace qb::platform

namespace qb::games::score_it {

using platform::Ref;
using platform::Vec2;
using platform::Vec3;

// The shooting control: spawns the balls and turns the player's drag into a shot. A ball must be
// tapped once before a drag can shoot it; a drag fires as soon as the pointer is far enough from
// the ball (or on release beyond that distance), upwards within 80 to 110 degrees.
class TheBall : public platform::Component {
 public:
  static constexpr float kShotTorque = 100.0f;   // newton-metres for one physics step
  static constexpr float kNextBallDelay = 0.5f;  // seconds after a shot
  static constexpr float kMinAngle = 80.0f;      // degrees from +x; below it the shot goes at 80
  static constexpr float kMaxAngle = 110.0f;     // above it the shot goes at 100
  static constexpr float kRadToDeg = 57.29578f;

  float force = 10.0f;  // newtons, applied for one physics step
  float mulDistaceDrag = 1.5f;
  platform::Template theBall;
  float allowFireDistance = 2.0f;  // scaled drag length, world units
  std::vector<Ref<platform::GameObject>> SpawnPoint;
  std::string BallSprite;  // may be empty
  Vec2 pos2{0.0f};
  bool isDragging = false;
  float distance = 0.0f;
  Ref<platform::Rigidbody2D> rigBall;
  std::string fireSound;
  float fireSoundVolume = 0.5f;
  Vec2 direction{0.0f};
  Ref<platform::GameObject> Ball;
  Ref<platform::Camera> camera;
  // The "how to shoot" hint: it goes once the player has shot (set by the scene; may be unset).
  Ref<platform::GameObject> hint;

  void awake() override;
  void start() override;
  void update() override;

  void SpawnSPBall();
  void SpawnMPBall();
  void ChangeBallSprite();
  void Reset();
  // Ends the spawns still waiting (the match is over).
  void StopSpawning();

  // The shot direction for a drag direction: unchanged from 80 to 110 degrees inclusive, else the
  // unit vector at 80 (below) or 100 (above).
  static Vec2 clamp_direction(Vec2 drag_direction);

 private:
  void Fire();
  platform::Routine Spawn(float delay, Vec3 position);
  Vec2 ball_position() const;
};

}  // namespace qb::games::score_it
