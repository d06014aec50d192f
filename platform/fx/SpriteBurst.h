#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {

class SpriteRenderer;

// A burst of little sprites (sparkles, shards) thrown out from the object's centre, each flying
// straight out, slowing under `drag`, pulled by `gravity`, shrinking to `end_size` and fading out
// over `lifetime`. The sprites are children of the object (its rotation turns the pattern, its
// scale sizes it), spread evenly round the circle with speeds varied between min and max; nothing
// is random, so a burst looks the same on every device. When a burst ends the next one starts if
// `loop`, else the object is destroyed if `destroy_when_done`. The sprites end with the object.
class SpriteBurst : public Component {
 public:
  int count = 8;                // sprites per burst, >= 1
  std::string sprite = "star";  // procedural picture name
  Color color{1, 1, 1, 1};      // alpha at the start of a sprite's life
  float size = 0.25f;           // world units (before the object's scale)
  float end_size = 0.0f;        // fraction of `size` at the end of a life
  float speed_min = 1.0f;       // units per second, at the start
  float speed_max = 2.0f;
  float drag = 0.0f;      // per second: speed x 1 / (1 + drag x t)
  Vec2 gravity{0.0f};     // units per second squared, in the object's plane
  float lifetime = 0.6f;  // seconds of one burst, > 0
  int sorting_order = 10;
  bool loop = false;
  bool destroy_when_done = true;

  // Seconds into the current burst, and the sprites it shows (tests, diagnostics).
  float age() const { return age_; }
  const std::vector<Ref<GameObject>>& particles() const { return particles_; }

  void start() override;
  void update() override;

 private:
  void emit();
  void place();

  std::vector<Ref<GameObject>> particles_;
  std::vector<Ref<SpriteRenderer>> renderers_;
  std::vector<Vec2> velocity_;  // the start velocity of each sprite
  float age_ = 0.0f;
  bool done_ = false;
};

}  // namespace qb::platform
