#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {

class MeshRenderer;
class SpriteRenderer;

// A one-shot flash (a halo, a glint): each frame its object's sprite and mesh colours lose
// `fade_per_second` x frame time of alpha and its scale grows by `grow_per_second` x frame time
// times its scale at the start; once the alpha is below `destroy_below` the object is destroyed.
// Disabling the component freezes it where it is (a game that stops its effects on a loss).
// It drives the SpriteRenderer and MeshRenderer the object has at start; the starting alpha is
// the sprite's, else the mesh's.
class Flash : public Component {
 public:
  float fade_per_second = 1.0f;  // alpha lost per second
  float grow_per_second = 0.0f;  // fraction of the starting scale gained per second
  float destroy_below = 0.1f;    // alpha under which the flash is gone

  float alpha() const { return alpha_; }

  void start() override;
  void update() override;

 private:
  void apply();

  Ref<SpriteRenderer> sprite_;  // found at start
  Ref<MeshRenderer> mesh_;
  float alpha_ = 1.0f;
  Vec3 start_scale_{1.0f};
  bool gone_ = false;
};

}  // namespace qb::platform
