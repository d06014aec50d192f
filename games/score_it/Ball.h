#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Animator;
class CircleCollider2D;
class GameObject;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace qb::platform

namespace qb::games::score_it {

using platform::Ref;

// One ball: waits (kinematic) until it is tapped and shot, rises without colliding while its
// picture shrinks towards `scaleTo`, collides again once it falls, and scores when it drops into
// the basket's "Success" trigger from above (2 if it touched nothing, else 1) or ends in "Fail".
class Ball : public platform::Component {
 public:
  static constexpr int kPerfectPoints = 2;
  static constexpr int kPoints = 1;
  static constexpr float kEndSeconds = 0.2f;  // from scoring or missing until the ball is gone
  static constexpr float kLandingKeep = 0.3f;  // of its sideways speed a missed ball keeps on landing
  static constexpr float kLandingHop = 0.2f;   // of its falling speed it hops back up
  static constexpr int kFallingSortingOrder = 0;

  platform::Vec3 scaleTo{1.0f};
  float speed = 1.0f;  // fraction of the remaining scale change per second
  bool fire = false;
  Ref<platform::GameObject> Ballsprite;
  std::vector<std::string> bounceSound;
  float bounceSoundVolume = 0.5f;
  std::string perfectSound;
  float perfectSoundVolume = 0.5f;
  Ref<platform::Rigidbody2D> rig;
  Ref<platform::Animator> anim;
  bool isPerfect = true;
  Ref<platform::CircleCollider2D> coll;
  bool end = false;
  bool touchTheBall = false;
  bool IsMP = false;

  void start() override;
  void update() override;
  void on_collision_enter(const platform::Collision& c) override;
  void on_trigger_enter(const platform::Collision& c) override;
  void on_tap() override;

  void Fire();
  void ChangeSprite(const std::string& sprite);

 private:
  void award(int points);
  void collider_follows_picture();
  void draw_behind_the_rim();
  // The pictures under Ballsprite and their sorting orders relative to Ballsprite's own.
  struct Layer {
    Ref<platform::SpriteRenderer> sprite;
    int offset = 0;
  };
  std::vector<Layer> layers_;
  float radius_at_full_scale_ = 0.0f;  // the collider's radius while the picture is at scale 1
  float picture_scale_ = 1.0f;         // the picture's x scale the radius was last set for
};

}  // namespace qb::games::score_it
