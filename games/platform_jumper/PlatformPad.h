#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb::platform {
class GameObject;
struct Collision;
}  // namespace qb::platform

namespace qb::games::platform_jumper {

using platform::Ref;
class PlayerJumper;

// One platform of the column: a scene object with a solid collider, owned by the master client.
// The master draws its motion once per scene and shuttles it between its two ends; the other
// device sees it move through position sync. A character that comes down on it stands on it,
// rides it (as its child) and takes its number as the score; coming to rest on the goal wins.
class PlatformPad : public platform::Component {
 public:
  // The platform's drawn motion.
  struct Stats {
    float Speed = 0.0f;            // world units per second
    float StatingPosition = 0.0f;  // a starting x, drawn and sent but never used
    int InitialMove = 0;           // 1: starts moving right; any other value: left
  };

  Ref<platform::GameObject> XMax;  // right end of the travel (its x)
  Ref<platform::GameObject> xMin;  // left end of the travel (its x)
  float MaxSpeed = 0.0f;           // units per second
  float MinSpeed = 0.0f;
  bool IsLastplatform = false;  // the goal
  int PlatformNumber = 0;       // the score of a player who lands on it
  Stats stats;

  // A character counts as resting when its speed squared is below this (units^2 / s^2).
  static constexpr float kRestSpeedSquared = 1e-4f;
  // Highest speed a platform may be sent (units per second); a larger one is refused.
  static constexpr float kFastestSpeed = 50.0f;

  void awake() override;

  // Master client only: draws the stats and sends "StatsRecieved" to All.
  void InitPad();
  // RPC "StatsRecieved": stores the stats; on the master client the platform starts moving.
  void StatsRecieved(float speed, float StartAtX, int initialMove);
  void StartPlatform();
  bool moving() const { return moving_; }

  // The top of the solid surface in world y.
  float top() const;

  void on_collision_enter(const platform::Collision& c) override;
  void on_collision_stay(const platform::Collision& c) override;
  void on_collision_exit(const platform::Collision& c) override;

 private:
  // The local character touching this platform, or null (copies of the other player's character
  // have no collider and never touch).
  static PlayerJumper* jumper_of(const platform::Collision& c);
  void touch(const platform::Collision& c);
  // Moves towards the current end each frame and turns round there, for the rest of the scene.
  platform::Routine shuttle();
  bool moving_ = false;
  bool rightwards_ = true;
};

}  // namespace qb::games::platform_jumper
